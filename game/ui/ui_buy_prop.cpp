#include "game/ui/ui_buy_prop.h"

#include <string>

#include "engine/assets/template.h"
#include "game/data/static_data.h"
#include "game/data/user_data.h"
#include "game/gameplay/booster_effects.h"
#include "game/gameplay/game_manager.h"
#include "game/services/game_services.h"
#include "game/toolkit/toolkit_components.h"
#include "game/ui/ui_main_widgets.h"
#include "game/ui/ui_manager.h"

namespace w = screen_widgets;

eng::Ref<UI_BuyProp> UI_BuyProp::instance;

namespace {

// Name and description labels by kind (object names are their language keys).
const char* NameKey(int kind) {
    switch (kind) {
        case boosters::kHint:
            return "txt_prop_hint_name";
        case boosters::kRefresh:
            return "txt_prop_refresh_name";
        case boosters::kCoolTime:
            return "txt_prop_cooltime_name";
        default:
            return "";
    }
}

const char* DescKey(int kind) {
    switch (kind) {
        case boosters::kHint:
            return "txt_prop_hint_desc";
        case boosters::kRefresh:
            return "txt_prop_refresh_desc";
        case boosters::kCoolTime:
            return "txt_prop_cooltime_desc";
        default:
            return "";
    }
}

bool AdvertsLeft() {
    return UserData::GetFreeDrawGoldNum() < StaticData::addGold_LookADNum;
}

}  // namespace

void UI_BuyProp::awake() {
    instance = this;
    m_Panel_Obj = FindWidget("m_Panel_Obj");
    m_UI_Obj = FindWidget("m_UI_Obj");
    m_Prop_Img = FindWidget("m_Prop_Img");
    m_AddPropNum_Text = FindWidget("m_AddPropNum_Text");
    m_Buy_Btn_Obj = FindWidget("m_Buy_Btn_Obj");
    m_BuyPrice_Text = FindWidget("m_BuyPrice_Text");
    m_Close_Btn_Obj = FindWidget("m_Close_Btn_Obj");
    m_AddGold_Btn_Obj = FindWidget("m_AddGold_Btn_Obj");
    m_AddGoldNum_Text = FindWidget("m_AddGoldNum_Text");
    m_LookADNum_Text = FindWidget("m_LookADNum_Text");
    w::OnClick(m_Buy_Btn_Obj, [this] { OnClick_Buy_Btn(); });
    w::OnClick(m_AddGold_Btn_Obj, [this] { OnClick_AddGold_Btn(); });
    w::OnClick(m_Close_Btn_Obj, [this] { OnClick_Close_Btn(); });
}

// ---- Opening and closing ----

void UI_BuyProp::OpenPanel() {
    offering_ = true;
    PlayStandardOpenAnim();
    UIParent::OpenPanel();
}

void UI_BuyProp::ClosePanel(bool isAnim) {
    if (!game_object()->active_in_hierarchy()) return;  // a hidden panel has nothing to close
    offering_ = false;
    w::SetActive(m_AddGold_Btn_Obj, false);
    if (isAnim) PlayStandardCloseAnim();
    UIParent::ClosePanel(isAnim);
}

bool UI_BuyProp::KnownKind() const {
    BoosterInfo b;
    return boosters::Find(buyType, b);
}

void UI_BuyProp::Init(int _type, std::function<void()> _action) {
    GameManager::SetState(GameState::Pause);
    buyType = _type;
    action_ = std::move(_action);
    BoosterInfo b;
    if (boosters::Find(_type, b)) {
        buyNum = b.buyNum;
        buyPrice = b.buyPrice;
        w::SetSprite(m_Prop_Img, GameServices::Current().RewardSprite(_type));
        ShowKindLabels();
    }
    w::SetText(m_BuyPrice_Text, std::to_string(buyPrice));
    w::SetText(m_AddPropNum_Text, "+" + std::to_string(buyNum));
    OnInit_AddGold_Btn();
    start_routine(IInit());
}

void UI_BuyProp::ShowKindLabels() {
    for (int kind : {boosters::kHint, boosters::kRefresh, boosters::kCoolTime}) {
        w::SetActive(w::FindDeep(game_object(), NameKey(kind)), kind == buyType);
        w::SetActive(w::FindDeep(game_object(), DescKey(kind)), kind == buyType);
    }
}

void UI_BuyProp::OnInit_AddGold_Btn() {
    const int watched = UserData::GetFreeDrawGoldNum();
    w::SetText(m_AddGoldNum_Text, "+" + std::to_string(StaticData::lookAD_AddGoldNum));
    w::SetText(m_LookADNum_Text, std::to_string(StaticData::addGold_LookADNum - watched));
    if (watched >= StaticData::addGold_LookADNum) w::SetActive(m_AddGold_Btn_Obj, false);
}

eng::Routine UI_BuyProp::IInit() {
    // Hidden for the first half second, so a tap meant for the booster button cannot land on it.
    w::SetActive(m_AddGold_Btn_Obj, false);
    co_await eng::wait(0.5);
    if (AdvertsLeft()) w::SetActive(m_AddGold_Btn_Obj, true);
}

// ---- Buying ----

void UI_BuyProp::OnClick_Buy_Btn() {
    if (!offering_ || !KnownKind()) return;
    // Short of gold, the shortage prompt shows; the offer stays, and the game stays paused.
    if (!GameServices::Current().SpendGold(buyPrice)) return;
    RewardKind kind{};
    if (ToRewardKind(buyType, &kind))  // a known booster kind (KnownKind)
        GameServices::Current().AddAwardAnim(kind, buyNum, GameServices::WorldPosition(m_Prop_Img));
    OnClose();
}

// ---- Gold by advert ----

void UI_BuyProp::OnClick_AddGold_Btn() {
    if (!offering_ || !AdvertsLeft()) return;
    GameServices::Current().RequestRewardedVideo("BuyProp_AddGold", [ref = eng::Ref<UI_BuyProp>(this)] {
        if (UI_BuyProp* self = ref.get()) self->OnAddGold();
    });
}

void UI_BuyProp::OnAddGold() {
    // An advert watched is paid, also when the panel was closed while the reward was on its way (the
    // advertising controller hands it over 0.5 s after the advert closes). Only the shared daily count,
    // used up elsewhere while the advert ran, stops it.
    if (!AdvertsLeft()) return;
    UserData::SetFreeDrawGoldNum(UserData::GetFreeDrawGoldNum() + 1);
    OnInit_AddGold_Btn();
    GameServices::Current().AddAwardAnim(RewardKind::Gold, StaticData::lookAD_AddGoldNum,
                                         GameServices::WorldPosition(m_AddGold_Btn_Obj));
}

// ---- Leaving ----

void UI_BuyProp::OnClick_Close_Btn() {
    if (!offering_) return;
    OnClose();
}

void UI_BuyProp::OnClose() {
    UIManager::CloseUIByID(UIID::UI_Top);
    UIManager::CloseUI(game_object(), true);
    GameManager::SetState(GameState::Playing);
}

void RegisterBoosterPanels() {
    RegisterToolkitComponents();  // the template carries the toolkit's ease animations
    eng::ComponentRegistry::add<UI_BuyProp>("UI_BuyProp");
}
