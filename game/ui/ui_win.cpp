/*
 * Runs the win panel from the moment a level's stars are credited until the player leaves it.
 * Opening the panel banks the stars and shows the plain and multiplied offers. Either draw tops up
 * the credit, waits for the star bar to count up from startStar, then goes on to the chest step if
 * the stored total reaches the target, or back to the main screen if not. Chest contents are
 * rolled when the chest is opened, held in propID, propNum and goldNum, and credited only on
 * claim. The next-level button is a separate way out that spends power first.
 */
#include "game/ui/ui_win.h"

#include "engine/ui/rect_transform.h"
#include "game/data/static_data.h"
#include "game/data/ui_config.h"
#include "game/data/user_data.h"
#include "game/monetisation/advert_odd.h"
#include "game/services/cm_music.h"
#include "game/services/game_services.h"
#include "game/ui/ui_main_widgets.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_top.h"
#include "game/ui/ui_win_add_star_anim.h"

eng::Ref<UI_Win> UI_Win::instance;
eng::RunValue<CanRateTag, bool> UI_Win::isCanRate;

void UI_Win::awake() {
    instance = this;
    m_UI_Obj = FindWidget("m_UI_Obj");
    m_Panel_Obj = FindWidget("m_Panel_Obj");
    m_StarChest_Obj = FindWidget("m_StarChest_Obj");
    m_StarChest_Anim = FindWidgetComponent<UI_Win_AddStarAnim>("m_StarChest_Obj");
    m_StarChest_Slider = FindWidget("m_StarChest_Slider");
    m_StarChest_Progress_Text = FindWidget("m_StarChest_Progress_Text");
    m_StarItem_Obj = FindWidget("m_StarItem_Obj");
    if (eng::GameObject* o = FindWidget("m_StarImg_Tra_1")) m_StarImg_Tra_1 = &o->transform();
    m_StarNum_Text = FindWidget("m_StarNum_Text");
    m_DrawStar_Btn_Obj = FindWidget("m_DrawStar_Btn_Obj");
    m_DoubleStarItem_Obj = FindWidget("m_DoubleStarItem_Obj");
    if (eng::GameObject* o = FindWidget("m_StarImg_Tra_2")) m_StarImg_Tra_2 = &o->transform();
    m_DoubleStarNum_Text = FindWidget("m_DoubleStarNum_Text");
    m_DoubleVar_Text = FindWidget("m_DoubleVar_Text");
    m_DoubleDrawStar_Btn_Obj = FindWidget("m_DoubleDrawStar_Btn_Obj");
    m_OpenChest_Obj = FindWidget("m_OpenChest_Obj");
    m_OpenChest_Img_Obj = FindWidget("m_OpenChest_Img_Obj");
    m_OpenChest_List_Obj = FindWidget("m_OpenChest_List_Obj");
    m_OpenChest_Btn_Obj = FindWidget("m_OpenChest_Btn_Obj");
    m_SkipChest_Btn_Obj = FindWidget("m_SkipChest_Btn_Obj");
    m_ClaimChest_Btn_Obj = FindWidget("m_ClaimChest_Btn_Obj");
    m_Next_Btn_Obj = FindWidget("m_Next_Btn_Obj");
    m_Main_Btn_Obj = FindWidget("m_Main_Btn_Obj");
    // Keeps the template's x for the plain offer, because OnShow_StarChest moves it to 0 when it
    // stands alone and needs this value to put it back beside the multiplied one.
    if (auto* rect = m_StarItem_Obj ? m_StarItem_Obj->get_component<eng::RectTransform>() : nullptr)
        starItemX_ = rect->anchored_position().x;
    // Cell order is fixed: child 0 holds gold and child 1 the booster. Within a cell, child 0 is
    // the image and child 1 the amount text.
    if (m_OpenChest_List_Obj && m_OpenChest_List_Obj->transform().child_count() < 2)
        ReportMissing("m_OpenChest_List_Obj cells (gold, booster)");

    screen_widgets::OnClick(m_DrawStar_Btn_Obj, [this] { OnClick_DrawStar_Btn(); });
    screen_widgets::OnClick(m_DoubleDrawStar_Btn_Obj, [this] { OnClick_DoubleDrawStar_Btn(); });
    screen_widgets::OnClick(m_OpenChest_Btn_Obj, [this] { OnClick_OpenChest_Btn(); });
    screen_widgets::OnClick(m_SkipChest_Btn_Obj, [this] { OnClick_SkipChest_Btn(); });
    screen_widgets::OnClick(m_ClaimChest_Btn_Obj, [this] { OnClick_CliamChest_Btn(); });
    screen_widgets::OnClick(m_Main_Btn_Obj, [this] { OnClick_Main_Btn(); });
    screen_widgets::OnClick(m_Next_Btn_Obj, [this] { OnClick_Next_Btn(); });
}

void UI_Win::OpenPanel() {
    Init();
    UIParent::OpenPanel();
}

// Each call credits the stage's stars again, so it must run just once per won level.
void UI_Win::Init() {
    nextStarted_ = false;
    // A set isCanRate skips the interstitial report for this opening only, since the flag is
    // cleared at the end of Init.
    if (!isCanRate) GameServices::Current().IsShowInterstitial(AdvertOdd::AD_GameWinVar);
    if (CM_Music::instance) CM_Music::instance->OnPlay_Game_Win(1);
    // The level's stars are banked before the player picks an offer.
    startStar = UserData::GetStar();
    // startStar has to be read before this credit, as the bar counts from the old total to the new
    // one: with 40 held and 3 won it runs from 40 to 43.
    GameServices::Current().Credit(RewardKind::Stars, UI_Config::stageCache.star);
    screen_widgets::SetActive(m_Panel_Obj, false);
    OnShow_StarChest();
    isCanRate = false;
}

// Booster kinds unlocked at level r, thresholds included, as RewardKind numbers. With thresholds
// 3, 5 and 8, level 5 gives hint and refresh; level 2 gives an empty pool, and the chest then
// holds gold alone.
std::vector<int> UI_Win::PropPool(int r) {
    std::vector<int> pool;
    if (r >= StaticData::unlockLevel_Hint) pool.push_back(static_cast<int>(RewardKind::Hint));
    if (r >= StaticData::unlockLevel_Refresh) pool.push_back(static_cast<int>(RewardKind::Refresh));
    if (r >= StaticData::unlockLevel_CoolTime) pool.push_back(static_cast<int>(RewardKind::Freeze));
    return pool;
}

// Callers rely on max being exclusive: the chest roll passes the pool size as max and uses the
// result as an index.
int UI_Win::RandomRange(int min, int max) {
    return GameServices::Current().RandomRange(min, max);
}

void UI_Win::OnShow_StarChest() {
    const int r = UserData::GetRecentLevel();
    const int star = UI_Config::stageCache.star;
    const int T = StaticData::starChestTarget;
    screen_widgets::SetActive(m_OpenChest_Obj, false);
    screen_widgets::SetActive(m_StarChest_Obj, true);
    screen_widgets::SetActive(m_StarItem_Obj, true);
    screen_widgets::SetActive(m_DrawStar_Btn_Obj, true);
    screen_widgets::SetActive(m_DoubleDrawStar_Btn_Obj, true);
    m_Prop_List = PropPool(r);
    propID = 0;
    screen_widgets::SetText(m_StarNum_Text, std::to_string(star));
    // Picks one of entries 0 to 3, so the table needs at least four. The factor is rolled once per
    // opening and kept, so the advert pays the same multiple that is shown here.
    doubleVar = StaticData::play_StarDoubleVar[RandomRange(0, 4)];
    screen_widgets::SetText(m_DoubleVar_Text, "x" + std::to_string(doubleVar));
    screen_widgets::SetText(m_DoubleStarNum_Text, std::to_string(star * doubleVar));
    // The bar starts at the total before this win. That can already exceed T when an earlier chest
    // was skipped, and the text then reads, say, "130 / 100".
    screen_widgets::SetSlider(m_StarChest_Slider, static_cast<float>(T), static_cast<float>(startStar));
    screen_widgets::SetText(m_StarChest_Progress_Text, std::to_string(startStar) + " / " + std::to_string(T));
    const bool doubled = r >= StaticData::starDoubleOpenLevel;
    screen_widgets::SetActive(m_DoubleStarItem_Obj, doubled);
    // Alone, the plain offer moves to the middle of the window.
    if (auto* rect = m_StarItem_Obj ? m_StarItem_Obj->get_component<eng::RectTransform>() : nullptr)
        rect->set_anchored_position({doubled ? starItemX_ : 0.0f, rect->anchored_position().y});
}

// ---- Draws ----

void UI_Win::OnClick_DrawStar_Btn() {
    OnDrawStar(1);
}

void UI_Win::OnClick_DoubleDrawStar_Btn() {
    // The reward callback may arrive after the panel is destroyed, so it holds a Ref, which then
    // reads null, instead of a bare this.
    GameServices::Current().RequestRewardedVideo("DoubleDrawStar", [ref = eng::Ref<UI_Win>(this)] {
        if (UI_Win* self = ref.get()) self->OnDoubleDrawStar();
    });
}

void UI_Win::OnDoubleDrawStar() {
    OnDrawStar(doubleVar);
}

void UI_Win::OnDrawStar(int var) {
    // Init has already paid the stars once, so only the extra multiples are added: 5 stars at x3
    // add 10, for 15 in total. A plain draw adds 0.
    GameServices::Current().Credit(RewardKind::Stars, UI_Config::stageCache.star * (var - 1));
    start_routine(IOnDrawStar(var > 1));
}

eng::Routine UI_Win::IOnDrawStar(bool type) {
    screen_widgets::SetActive(m_Panel_Obj, true);
    co_await eng::wait(0.1);
    const int T = StaticData::starChestTarget;
    eng::Transform* from = type ? m_StarImg_Tra_2 : m_StarImg_Tra_1;
    // The fallback of 10 steps keeps the wait below meaningful when the star bar component is
    // absent.
    const int animNum = m_StarChest_Anim ? m_StarChest_Anim->AnimNum : 10;
    if (m_StarChest_Anim)
        m_StarChest_Anim->Init(startStar, UserData::GetStar(), from ? from->position() : eng::vec3(0));
    // Counts the whole targets contained in the gain; the T > 0 test avoids dividing by zero.
    const int cycles = T > 0 ? (UserData::GetStar() - startStar) / T : 0;
    // Allows 0.1 s per step for each pass of the bar, plus half a second. With 10 steps, a gain of
    // 120 against a target of 100 gives one cycle and a wait of 2.5 s.
    co_await eng::wait((cycles + 1) * 0.1 * animNum + 0.5);
    // Tests the stored total, not this win's gain, so stars kept from earlier wins count towards
    // the chest.
    if (UserData::GetStar() < T)
        OnClose();
    else
        OnShow_OpenChest();
    screen_widgets::SetActive(m_Panel_Obj, false);
}

// ---- Chest step ----

void UI_Win::OnShow_OpenChest() {
    screen_widgets::SetActive(m_StarChest_Obj, false);
    screen_widgets::SetActive(m_OpenChest_Obj, true);
    screen_widgets::SetActive(m_OpenChest_Img_Obj, true);
    screen_widgets::SetActive(m_OpenChest_List_Obj, false);
    screen_widgets::SetActive(m_OpenChest_Btn_Obj, true);
    screen_widgets::SetActive(m_SkipChest_Btn_Obj, true);
    screen_widgets::SetActive(m_ClaimChest_Btn_Obj, false);
}

// Returns null when the list or the cell is absent, and child() below passes such a null on. Only
// the upper bound is checked, so index must not be negative.
eng::GameObject* UI_Win::ChestCell(int index) const {
    if (!m_OpenChest_List_Obj || index >= m_OpenChest_List_Obj->transform().child_count()) return nullptr;
    return m_OpenChest_List_Obj->transform().child(index)->game_object();
}

namespace {
eng::GameObject* child(eng::GameObject* obj, int index) {
    if (!obj || index >= obj->transform().child_count()) return nullptr;
    return obj->transform().child(index)->game_object();
}
}  // namespace

void UI_Win::OnClick_OpenChest_Btn() {
    screen_widgets::SetActive(m_OpenChest_Img_Obj, false);
    eng::GameObject* propCell = ChestCell(1);
    // With no booster unlocked the cell is hidden and propID and propNum are not rolled; the claim
    // repeats this test before crediting a booster.
    if (m_Prop_List.empty()) {
        screen_widgets::SetActive(propCell, false);
    } else {
        screen_widgets::SetActive(propCell, true);
        propID = m_Prop_List[RandomRange(0, static_cast<int>(m_Prop_List.size()))];
        // The maximum itself is not drawn: limits of 1 and 3 give 1 or 2. The gold roll below
        // works the same way.
        propNum = RandomRange(StaticData::openChest_MinPropNum, StaticData::openChest_MaxPropNum);
        screen_widgets::SetSprite(child(propCell, 0), GameServices::Current().RewardSprite(propID));
        screen_widgets::SetText(child(propCell, 1), "+" + std::to_string(propNum));
    }
    goldNum = RandomRange(StaticData::openChest_MinGoldNum, StaticData::openChest_MaxGoldNum);
    screen_widgets::SetText(child(ChestCell(0), 1), "+" + std::to_string(goldNum));
    screen_widgets::SetActive(m_OpenChest_List_Obj, true);
    screen_widgets::SetActive(m_OpenChest_Btn_Obj, false);
    screen_widgets::SetActive(m_SkipChest_Btn_Obj, false);
    screen_widgets::SetActive(m_ClaimChest_Btn_Obj, true);
}

// Leaves the star total untouched, so it still meets the target and the chest is offered again
// after the next win's draw.
void UI_Win::OnClick_SkipChest_Btn() {
    OnClose();
}

void UI_Win::OnClick_CliamChest_Btn() {
    GameServices& services = GameServices::Current();
    if (RewardKind kind{}; !m_Prop_List.empty() && ToRewardKind(propID, &kind) && IsBooster(kind))
        services.Credit(kind, propNum);
    // Gold is credited whether or not the chest held a booster.
    services.Credit(RewardKind::Gold, goldNum);
    // Stars beyond the target carry over to the next chest.
    UserData::SetStar(UserData::GetStar() - StaticData::starChestTarget);
    OnClose();
}

// ---- Leaving ----

void UI_Win::OnClick_Main_Btn() {
    OnClose();
}

void UI_Win::OnClose() {
    UIManager::OpenUI(UIID::UI_Main);
    UIManager::CloseUI(game_object(), false);
    UIManager::OpenUI(UIID::UI_Top);
}

void UI_Win::OnClick_Next_Btn() {
    if (nextStarted_) return;  // the next level is on its way; a second tap spends nothing
    if (!UI_Top::SpendPower(StaticData::levelExpendPower)) {
        // As at the main screen's start button: no power, offer some.
        UIManager::OpenUI(UIID::UI_AddPower);
        return;
    }
    // Set only once the power is spent, so a refused spend leaves the button usable after the
    // player has obtained more. Init clears it at the next opening.
    nextStarted_ = true;
    start_routine(IOnClick_Next_Btn());
}

// The power is already spent by now, and the fly-in only shows it. m_Panel_Obj is left active on
// the way out; Init hides it when the panel opens again.
eng::Routine UI_Win::IOnClick_Next_Btn() {
    screen_widgets::SetActive(m_Panel_Obj, true);
    // The icon starts where the top bar's power icon is; it stays where it was after the bar closes.
    const eng::vec3 from =
        GameServices::WorldPosition(GameServices::Current().RewardTarget(RewardKind::Power));
    UIManager::CloseUIByID(UIID::UI_Top);
    GameServices::Current().StartPowerFlyIn(game_object(), from, GameServices::WorldPosition(m_Next_Btn_Obj));
    // Gives the icon a second to fly before the play panel opens and this one closes.
    co_await eng::wait(1.0);
    UIManager::OpenUI(UIID::UI_Play);
    UIManager::CloseUI(game_object(), false);
}
