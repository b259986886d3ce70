// The booster buttons on the play panel: locks by level, using a booster only during play, the purchase
// panel at none, the freeze holding the timer for its granted seconds, what hint shows and what refresh
// shuffles, and boosters bought in play reaching their button.
#include <algorithm>
#include <map>
#include <set>

#include "engine/render/mesh_renderer.h"
#include "game/gameplay/booster_effects.h"
#include "game/ui/ui_buy_prop.h"
#include "game/ui/ui_main_widgets.h"
#include "tests/game/play/play_fixture.h"

namespace {

// Tests press the panel's buttons or call their handlers, then compare the stored counts, the
// model layout and the game state with what they were before. Simulated time moves only through
// frames() and seconds(), so a check written straight after a click sees the state before any
// animation has run.
class PlayBoostersTest : public PlayTest {
protected:
    // The base set-up runs first, then the panels are registered. With 3 of each kind in stock,
    // one use reads back as 2 and a refused use as 3. The lock text is put straight into the
    // language table, so the lock label has known words without a language file being loaded.
    void SetUp() override {
        PlayTest::SetUp();
        RegisterServicesComponents();
        RegisterBoosterPanels();
        UserData::SetHintNum(3);
        UserData::SetRefreshNum(3);
        UserData::SetCoolTimeNum(3);
        UI_Config::Instance->langtxt["txt_prop_locked"] = "Unlocks at level";
    }

    struct Kind {
        int kind;
        const char* name;
        // A pointer to the panel's field rather than to the button itself, so `play->*k.button`
        // looks the button up on whatever panel `play` points to at that moment.
        eng::Ref<eng::GameObject> UI_Play::*button;
    };
    static std::vector<Kind> Kinds() {
        return {{boosters::kHint, "hint", &UI_Play::m_Hint_Btn_Obj},
                {boosters::kRefresh, "refresh", &UI_Play::m_Refresh_Btn_Obj},
                {boosters::kCoolTime, "freeze", &UI_Play::m_CoolTime_Btn_Obj}};
    }
    // An unknown kind gives -1, which matches no expected count, so a booster missing from the
    // table fails the check instead of passing as "none owned".
    static int Owned(int kind) {
        BoosterInfo b;
        return boosters::Find(kind, b) ? b.GetNum() : -1;
    }
    // Changes the stored number only. Tests that go on to look at the button's badge or text call
    // the matching OnInit method themselves to redraw it.
    static void SetOwned(int kind, int n) {
        BoosterInfo b;
        if (boosters::Find(kind, b)) b.SetNum(n);
    }
    // A panel that was not created and one that is switched off both count as not shown.
    static bool BuyPropShown() {
        eng::GameObject* o = UIManager::GetUi(UIID::UI_BuyProp);
        return o && o->active_self();
    }
    // A level where every booster has something to act on: a pair of A in box 0, the rest spread out.
    void OpenPlayableLevel() {
        UseLevel(0, 100);
        // Three A and three B: the hint has a full trio to show and the refresh has six models to
        // move. No box is complete, and boxes 1 and 2 have free slots.
        Open({{kA, kA, kB}, {kB, kA}, {kB}});
    }
    static bool Outlined(TM_Model* m) {
        // A model can have several meshes; one with a positive outline width is enough to count as
        // glowing.
        for (auto* r : m->game_object()->get_components_in_children<eng::MeshRenderer>())
            if (r->material.get_float("_Outline") > 0) return true;
        return false;
    }
    // Model ids per box, slot order.
    std::vector<std::vector<int>> Layout() const {
        // Empty slots are skipped, so a list index equals the slot number only while a box is
        // filled from slot 0 without gaps. Only ids are kept: two models of the same id that swap
        // places leave the layout equal.
        std::vector<std::vector<int>> out;
        for (int b = 0; b < static_cast<int>(game->boxList.size()); ++b) {
            out.emplace_back();
            for (int s = 0; s < 3; ++s)
                if (TM_Model* m = game->BoxAt(b)->ModelAt(s)) out.back().push_back(m->modelID);
        }
        return out;
    }
};

TEST_F(PlayBoostersTest, FreezeIsLockedOnLevelOneWhileHintAndRefreshWork) {
    UserData::SetRecentLevel(1);
    OpenPlayableLevel();
    // Child 0 of a booster button is the lock cover, with the label as its own child 0. Child 1 is
    // the normal face, and that face's child 1 is the buy badge. The tests reach these by index,
    // so reordering the template's children breaks them.
    eng::GameObject* cover = play->m_CoolTime_Btn_Obj->transform().child(0)->game_object();
    EXPECT_TRUE(cover->active_self());
    // The label is the language entry followed by the unlock level: "Unlocks at level" and 2.
    EXPECT_EQ(Text(cover->transform().child(0)->game_object()), "Unlocks at level 2");
    EXPECT_FALSE(play->m_CoolTime_Btn_Obj->get_component<eng::Button>()->interactable);
    play->OnClick_CoolTime_Btn();  // even a direct call does nothing below the unlock level
    EXPECT_EQ(UserData::GetCoolTimeNum(), 3);
    EXPECT_FALSE(play->isCoolTime);

    Click(play->m_Hint_Btn_Obj);
    Click(play->m_Refresh_Btn_Obj);
    EXPECT_EQ(UserData::GetHintNum(), 2);
    EXPECT_EQ(UserData::GetRefreshNum(), 2);
    EXPECT_EQ(Text(play->m_HintNum_Text), "2");
    EXPECT_EQ(Text(play->m_RefreshNum_Text), "2");
}

// The lock cover reads the language file's words, not a fixed English "LVL".
TEST_F(PlayBoostersTest, LockedLabelComesFromTheLanguageFile) {
    struct Case {
        UI_Config::Lang lang;
        const char* label;
    } cases[] = {{UI_Config::English, "Unlocks at level 2"},
                 {UI_Config::German, "Frei ab Level 2"},
                 {UI_Config::Japanese, "解放レベル 2"}};
    UserData::SetRecentLevel(1);
    OpenPlayableLevel();
    eng::GameObject* label = play->m_CoolTime_Btn_Obj->transform().child(0)->child(0)->game_object();
    for (const Case& c : cases) {
        SCOPED_TRACE(UI_Config::LangName(c.lang));
        // The order matters: the language is stored, the table is loaded for it, and only then is
        // the button set up again. Without the last call the label would keep the words of the
        // previous case.
        UserData::SetLang(c.lang);
        UI_Config::Instance->LoadLang();
        play->OnInit_CoolTime_Btn();
        EXPECT_EQ(Text(label), c.label);
    }
}

// While a tutorial step is active the boosters that act on the goods are shown disabled and do nothing,
// so the lesson's layout stays as its table has it; when the lesson ends they work again.
TEST_F(PlayBoostersTest, TutorialStepsKeepTheGoodsBoostersDisabled) {
    // Two steps: take the model in slot 0 of box 0, then put it down on board 0. The taps at the
    // end of the test carry out exactly these two.
    NewbieData take, park;
    take.id = 1, take.type = 0, take.boxID_01 = 0, take.modelIndex_01 = 0;
    park.id = 2, park.type = 2, park.boardID_2 = 0;
    // Set before the level opens, so that the panel starts in the tutorial; the assertion on
    // isNewbie below confirms that it did.
    UI_Config::newbieConfig.newbies = {take, park};
    UserData::SetRecentLevel(1);
    UseLevel(1);
    Open({{kA, kA, kB}, {kB, kA}, {kB}});
    ASSERT_TRUE(play->isNewbie);
    const std::vector<std::vector<int>> lesson = Layout();
    for (const Kind& k : Kinds()) {
        if (k.kind == boosters::kCoolTime) continue;  // locked on level 1 anyway
        SCOPED_TRACE(k.name);
        eng::GameObject* btn = (play->*k.button).get();
        EXPECT_FALSE(btn->get_component<eng::Button>()->interactable) << "shown disabled";
        EXPECT_TRUE(btn->transform().child(1)->game_object()->active_self()) << "the face, not the lock";
        Click(play->*k.button);
        // The click goes through the button, which is disabled. The direct call goes past the
        // button, so it shows that the handler itself also refuses during a lesson.
        k.kind == boosters::kHint ? play->OnClick_Hint_Btn() : play->OnClick_Refresh_Btn();
        frames(2);
        EXPECT_EQ(Owned(k.kind), 3);
        EXPECT_EQ(Layout(), lesson);
        EXPECT_FALSE(BuyPropShown());
        for (int b = 0; b < 3; ++b)
            for (int s = 0; s < 3; ++s)
                if (TM_Model* m = game->BoxAt(b)->ModelAt(s)) {
                    EXPECT_FALSE(Outlined(m));
                }
    }
    TapModel(0, 0);
    TapBoard(0);
    ASSERT_FALSE(play->isNewbie) << "the lesson is over";
    // One A now stands on board 0 and the rest are still in the boxes. Both boosters find
    // something to do, so each count drops from 3 to 2.
    for (const Kind& k : Kinds()) {
        if (k.kind == boosters::kCoolTime) continue;
        SCOPED_TRACE(k.name);
        EXPECT_TRUE((play->*k.button)->get_component<eng::Button>()->interactable);
        Click(play->*k.button);
        EXPECT_EQ(Owned(k.kind), 2);
    }
}

TEST_F(PlayBoostersTest, NoneLeftOpensThePurchasePanelForThatKind) {
    OpenPlayableLevel();
    for (const Kind& k : Kinds()) {
        SCOPED_TRACE(k.name);
        SetOwned(k.kind, 0);
        // All three buttons are drawn again because SetOwned touches only the stored number; the
        // buy badge checked below would otherwise show the old stock.
        play->OnInit_CoolTime_Btn();
        play->OnInit_Hint_Btn();
        play->OnInit_Refresh_Btn();
        eng::GameObject* btn = (play->*k.button).get();
        EXPECT_TRUE(btn->get_component<eng::Button>()->interactable);
        EXPECT_TRUE(btn->transform().child(1)->child(1)->game_object()->active_self()) << "the buy badge";
        const std::vector<std::vector<int>> before = Layout();
        Click(play->*k.button);
        ASSERT_TRUE(BuyPropShown());
        EXPECT_EQ(UI_BuyProp::instance->buyType, k.kind);
        EXPECT_EQ(GameManager::State(), GameState::Pause);
        EXPECT_EQ(Owned(k.kind), 0);
        EXPECT_FALSE(play->isCoolTime);
        EXPECT_EQ(Layout(), before) << "no booster effect without a booster";
        // Closing is animated, so play resumes only after a wait. The next kind needs the Playing
        // state: a click made while still paused would be ignored and its purchase panel would not
        // open.
        UI_BuyProp::instance->OnClick_Close_Btn();
        seconds(0.6);
        EXPECT_EQ(GameManager::State(), GameState::Playing);
    }
}

TEST_F(PlayBoostersTest, OutsidePlayTheButtonsDoNothing) {
    OpenPlayableLevel();
    for (GameState state : {GameState::Pause, GameState::Result}) {
        // The state is set directly and no other panel is opened, so a purchase panel seen
        // afterwards can only come from the click.
        GameManager::SetState(state);
        for (const Kind& k : Kinds()) {
            SCOPED_TRACE(std::string(k.name) + " in state " + std::to_string(static_cast<int>(state)));
            // Each kind is tried twice: with none owned, where in play the purchase panel would
            // open, and with 3 owned, where in play the booster would be used up.
            SetOwned(k.kind, 0);
            Click(play->*k.button);
            EXPECT_FALSE(BuyPropShown());
            SetOwned(k.kind, 3);
            const std::vector<std::vector<int>> before = Layout();
            Click(play->*k.button);
            EXPECT_EQ(Owned(k.kind), 3);
            EXPECT_EQ(Layout(), before);
            EXPECT_FALSE(play->isCoolTime);
        }
    }
}

TEST_F(PlayBoostersTest, FreezeHoldsTheTimerForItsSecondsAndASecondUseExtendsIt) {
    OpenPlayableLevel();
    const float start = play->curLevelTime;
    Click(play->m_CoolTime_Btn_Obj);
    EXPECT_EQ(UserData::GetCoolTimeNum(), 2);
    EXPECT_EQ(Text(play->m_CoolTimeNum_Text), "2");
    EXPECT_TRUE(play->isCoolTime);
    EXPECT_FLOAT_EQ(play->coolTime, 10);
    seconds(2);
    EXPECT_TRUE(play->m_CoolTime_Obj->active_self()) << "the indicator shows once the fly-in arrives";
    seconds(2);
    // Four seconds have passed and the level time is exactly the starting value, so the timer
    // stopped with the click and not only when the indicator appeared.
    EXPECT_FLOAT_EQ(play->curLevelTime, start);

    Click(play->m_CoolTime_Btn_Obj);
    EXPECT_TRUE(play->isCoolTime);
    // A second use adds to what is left: 10 - 4 = 6 seconds remain, and 6 + 10 = 16. The tolerance
    // covers the rounding of frame steps.
    EXPECT_NEAR(play->coolTime, 16, 0.1) << "six seconds left plus ten more";
    // 15 of the 16 seconds leave the freeze on. Three more make 18, so it has ended and the level
    // timer has run for about two seconds.
    seconds(15);
    EXPECT_TRUE(play->isCoolTime);
    EXPECT_FLOAT_EQ(play->curLevelTime, start);
    seconds(3);
    EXPECT_FALSE(play->isCoolTime);
    EXPECT_FALSE(play->m_CoolTime_Obj->active_self());
    EXPECT_LT(play->curLevelTime, start) << "the level timer runs again";

    // The last of the three boosters, used so that the restart happens in the middle of a freeze.
    Click(play->m_CoolTime_Btn_Obj);
    EXPECT_TRUE(play->isCoolTime);
    play->OnGame_Restart();  // a new level starts unfrozen
    frames(2);
    // Taken again after the restart, so that the checks look at the panel now in play and not at
    // one the restart may have replaced.
    play = UI_Play::instance;
    EXPECT_FALSE(play->isCoolTime);
    EXPECT_FLOAT_EQ(play->coolTime, 0);
    EXPECT_FALSE(play->m_CoolTime_Obj->active_self());
}

TEST_F(PlayBoostersTest, HintPicksTheIdClosestToAMatch) {
    struct Case {
        const char* what;
        std::vector<std::vector<int>> layout;
        int held;  // box whose last model is lifted first, or -1
        int id;    // id shown, 0 for none
    };
    // In the first two layouts A has a pair in box 0 and B a pair in box 1, and both have a third
    // elsewhere; A is expected until a B is lifted. In the third, the complete box leaves one A
    // and two B, so no id has three.
    const std::vector<Case> cases = {
        {"a pair in a box comes first", {{kB, kA, kA}, {kB, kB}, {kA}}, -1, kA},
        {"the held model's id beats a pair", {{kB, kA, kA}, {kB, kB}, {kA}}, 1, kB},
        {"complete boxes do not count", {{kA, kA, kA}, {kB, kB}, {kA}}, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseLevel(0, 100);
        Open(c.layout);
        // The last model sits at count - 1; for box 1 with two models that is slot 1, a B. The
        // layout has only three B, so the lifted one has to be among the three shown.
        if (c.held >= 0) TapModel(c.held, game->BoxAt(c.held)->ModelNumberInBox() - 1);
        // Called directly rather than through the button, so the choice is tested without using up
        // a booster or starting the glow.
        const std::vector<TM_Model*> shown = boosters::FindHintModels(*game, play->selectedObj.get());
        if (c.id == 0) {
            EXPECT_TRUE(shown.empty());
        } else {
            ASSERT_EQ(shown.size(), 3u);
            for (TM_Model* m : shown) EXPECT_EQ(m->modelID, c.id);
            // The set proves three different models, not one returned several times.
            EXPECT_EQ(std::set<TM_Model*>(shown.begin(), shown.end()).size(), 3u);
        }
        UIManager::CloseUIByID(UIID::UI_Play);
        frames(2);
    }
}

TEST_F(PlayBoostersTest, HintGlowsForAWhileAndIsKeptWhenThereIsNothingToShow) {
    UseLevel(0, 100);
    Open({{kB, kA, kA}, {kB, kB}, {kA}});
    Click(play->m_Hint_Btn_Obj);
    EXPECT_EQ(UserData::GetHintNum(), 2);
    std::vector<TM_Model*> glowing;
    for (int b = 0; b < 3; ++b)
        for (int s = 0; s < 3; ++s)
            if (TM_Model* m = game->BoxAt(b)->ModelAt(s); m && Outlined(m)) glowing.push_back(m);
    // Exactly the three A glow; the three B in the same boxes do not.
    ASSERT_EQ(glowing.size(), 3u);
    for (TM_Model* m : glowing) EXPECT_EQ(m->modelID, kA);
    seconds(boosters::kHintGlowSeconds + 0.2);
    for (TM_Model* m : glowing) EXPECT_FALSE(Outlined(m));

    UIManager::CloseUIByID(UIID::UI_Play);
    frames(2);
    UseLevel(0, 100);
    // The complete box does not count and only two B are left, so there is no trio. The count is
    // still 2 from the first half, because closing the panel does not touch the stored stock.
    Open({{kA, kA, kA}, {kB}, {kB}});
    Click(play->m_Hint_Btn_Obj);
    EXPECT_EQ(UserData::GetHintNum(), 2) << "no three of a kind left to show: the booster is kept";
}

// The hint turns the cabinet, animated, to the resting heading that shows the most hinted goods in boxes
// facing the camera, and leaves it where it already shows the most. Three boxes a layer: box 1 faces the
// camera at 240 degrees, box 2 at 120.
TEST_F(PlayBoostersTest, HintTurnsTheCabinetToShowTheMostOfItsGoods) {
    struct Case {
        std::vector<std::vector<int>> layout;
        float restYaw;
    };
    // A is the hinted id in each case, and two of its three models share one box: box 1, box 0,
    // then box 2. That box decides the heading: 240, 0 (no turn needed) and 120. In the last case
    // B also has three models, but no pair in a box.
    for (const Case& c : {Case{{{kB}, {kA, kA}, {kA, kB}}, 240}, Case{{{kA, kA, kB}, {kA}, {kB}}, 0},
                          Case{{{kB}, {kB, kA}, {kA, kA, kB}}, 120}}) {
        UseLevel(0, 100);
        Open(c.layout);
        eng::Transform& cabinet = TM_GameTra::instance->m_Box_Tra->transform();
        Click(play->m_Hint_Btn_Obj);
        // Read before any time passes. A cabinet that jumped to its heading would already be
        // there, and the check for more than one degree of difference would fail.
        const float early = cabinet.local_euler_angles().y;
        seconds(2);
        const float yaw = cabinet.local_euler_angles().y;
        // The remainder brings the difference into -180 to 180, so a yaw of 359.9 counts as 0.1
        // away from 0 and not as 359.9.
        EXPECT_NEAR(std::remainder(yaw - c.restYaw, 360.0f), 0, 0.2f) << c.restYaw;
        if (c.restYaw != 0) {
            EXPECT_GT(std::abs(std::remainder(early - c.restYaw, 360.0f)), 1) << "the turn is animated";
        }
        UIManager::CloseUIByID(UIID::UI_Play);
        frames(2);
    }
}

TEST_F(PlayBoostersTest, RefreshShufflesWithinTheSameSlotsAndNeverCompletesABox) {
    UseLevel(0, 100);
    // Four A and four B in boxes of 3, 3 and 2 models: enough of each id that a careless shuffle
    // could put three alike in one box.
    Open({{kA, kB, kA}, {kB, kA, kB}, {kA, kB}});
    // Counts models per id, so that equal maps mean the shuffle neither lost, added nor changed a
    // model, wherever each one ended up.
    auto ids = [](const std::vector<std::vector<int>>& l) {
        std::map<int, int> n;
        for (const auto& box : l)
            for (int id : box) ++n[id];
        return n;
    };
    const auto before = Layout();
    bool changed = false;
    for (int i = 0; i < 3; ++i) {
        Click(play->m_Refresh_Btn_Obj);
        seconds(0.4);
        const auto after = Layout();
        // Gathered over all three uses, because a single shuffle may by chance give back the same
        // ids in the same places.
        changed = changed || after != before;
        ASSERT_EQ(after.size(), before.size());
        for (size_t b = 0; b < after.size(); ++b) {
            EXPECT_EQ(after[b].size(), before[b].size()) << "box " << b << " keeps its number of models";
            EXPECT_FALSE(game->BoxAt(b)->isComplete) << "box " << b;
            for (int s = 0; s < static_cast<int>(after[b].size()); ++s) {
                TM_Model* m = game->BoxAt(b)->ModelAt(s);
                // A model's box is recorded twice, in parent_Tra and in the scene hierarchy. Both
                // have to name the new box after a shuffle, or taking the model would work on the
                // wrong one.
                EXPECT_EQ(m->parent_Tra.get(), game->BoxAt(b)->game_object());
                EXPECT_EQ(m->transform().parent(), &game->BoxAt(b)->ModelHolder()->transform());
            }
        }
        EXPECT_EQ(ids(after), ids(before));
    }
    EXPECT_TRUE(changed);
    EXPECT_EQ(UserData::GetRefreshNum(), 0);
    EXPECT_EQ(GameManager::State(), GameState::Playing) << "nothing completed, so no win";

    // The shuffled models can still be taken and put down.
    Move(2, 1, 2);
}

TEST_F(PlayBoostersTest, RefreshIsKeptWhenFewerThanTwoModelsCouldMove) {
    UseLevel(0, 100);
    // The complete box is left alone and the third is empty, so the single B is the only model
    // that could move and there is nothing to swap it with.
    Open({{kA, kA, kA}, {kB}, {}});
    Click(play->m_Refresh_Btn_Obj);
    EXPECT_EQ(UserData::GetRefreshNum(), 3);
}

TEST_F(PlayBoostersTest, BoostersBoughtInPlayReachTheButtonAfterTheFlyIn) {
    OpenPlayableLevel();
    UserData::SetGold(100);
    SetOwned(boosters::kHint, 0);
    play->OnInit_Hint_Btn();
    Click(play->m_Hint_Btn_Obj);
    ASSERT_TRUE(BuyPropShown());
    UI_BuyProp::instance->OnClick_Buy_Btn();
    // Gold is paid and play resumes at once, but the two hints arrive with the fly-in: the button
    // still shows 0 after 0.5 seconds and shows 2 by 0.8.
    EXPECT_EQ(UserData::GetGold(), 0);
    EXPECT_EQ(GameManager::State(), GameState::Playing);
    seconds(0.5);
    EXPECT_EQ(Text(play->m_HintNum_Text), "0");
    seconds(0.3);
    EXPECT_EQ(UserData::GetHintNum(), 2);
    EXPECT_EQ(Text(play->m_HintNum_Text), "2");
    EXPECT_FALSE(play->m_Hint_Btn_Obj->transform().child(1)->child(1)->game_object()->active_self())
        << "the buy badge goes once boosters are owned";
}

}  // namespace
