// The loading panel, the pause panel, the settings switches, the message prompt, the guide card and the
// typing label.
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "game/monetisation/advert_odd.h"
#include "game/ui/ui_hand.h"
#include "game/ui/ui_loading.h"
#include "game/ui/ui_loading_text_anim.h"
#include "game/ui/ui_novice_guide.h"
#include "game/ui/ui_pause.h"
#include "game/ui/ui_prompt.h"
#include "game/ui/ui_setting.h"
#include "screens_fixture.h"

namespace w = screen_widgets;

namespace {

template <class T>
T* Panel(UIID id) {
    return UIManager::GetUi(id)->get_component<T>();
}

class ScreensSmallPanelsTest : public ScreensTest {
protected:
    ScreensSmallPanelsTest() : ScreensTest({.stubs = kMainScreenStubs}) {}
};

// ---- loading ----

TEST_F(ScreensSmallPanelsTest, LoadingBarFillsInTwoSecondsThenTheMainScreenOpens) {
    ASSERT_NE(UIManager::OpenUI(UIID::UI_Loading), nullptr);
    UI_Loading* loading = UI_Loading::instance;
    ASSERT_NE(loading, nullptr);
    // The bar runs from 0 to 10 in 2 s, that is 5 units a second, which is why it should stand at
    // 5 after one second.
    EXPECT_FLOAT_EQ(w::SliderMax(loading->m_Loading_Slider.get()), 10);
    const std::string tip = Text(loading->m_LoadingInfo_Text.get());
    bool known = false;
    // Which tip appears is not fixed, so any of the infoSum texts will do.
    for (int i = 0; i < loading->infoSum; ++i)
        known |= tip == UI_Config::GetTxt("txt_loading_info_" + std::to_string(i));
    // The check for an empty tip is needed as well: if a translation were empty, an empty label
    // would match it and pass.
    EXPECT_TRUE(known && !tip.empty())
        << "'" << tip << "' is none of the " << loading->infoSum << " loading tips";
    seconds(1);
    // The tolerance of 0.2 units equals 0.04 s of filling.
    EXPECT_NEAR(w::SliderValue(loading->m_Loading_Slider.get()), 5, 0.2);
    // Looks at 1.9 s and again at 2.1 s, just before and just after the bar is full.
    seconds(0.9);
    EXPECT_TRUE(Shown(UIID::UI_Loading));
    EXPECT_FALSE(Shown(UIID::UI_Main));
    seconds(0.2);
    EXPECT_FALSE(Shown(UIID::UI_Loading));
    EXPECT_TRUE(Shown(UIID::UI_Main));
    EXPECT_TRUE(Shown(UIID::UI_Top));
}

TEST_F(ScreensSmallPanelsTest, LoadingEndedEarlyOpensTheMainScreenOnce) {
    UIManager::OpenUI(UIID::UI_Loading);
    seconds(0.5);
    UI_Loading::instance->OnClose();  // the app-open advert was dismissed
    EXPECT_FALSE(Shown(UIID::UI_Loading));
    ASSERT_TRUE(Shown(UIID::UI_Main));
    // A second opening would rebuild the screen and drop the blocker again.
    UI_Main::instance->m_Panel_Obj->set_active(true);
    UI_Loading::instance->OnClose();  // a late second close does nothing either
    // Runs well past the 2 s at which the bar would have filled by itself, so a fill still running
    // after the early close would open the main screen again and be noticed.
    seconds(3);
    EXPECT_FALSE(UI_Loading::instance->isStart);
    EXPECT_TRUE(UI_Main::instance->m_Panel_Obj->active_self()) << "the main screen opened once";
}

// ---- pause ----

TEST_F(ScreensSmallPanelsTest, PauseButtonsReportTheirWeightsAndRestartChargesPower) {
    // Each row gives the stored power and what one button must leave behind. Only an accepted
    // restart spends power, 2 to 1; closing and going to the main screen work with none.
    struct Case {
        const char* button;
        int power;
        float weight;
        bool addPower, pauseStays;
        GameState state;
        int powerAfter;
    } cases[] = {
        {"m_Close_Btn_Obj", 0, AdvertOdd::AD_ReturnGame, false, false, GameState::Playing, 0},
        {"m_Main_Btn_Obj", 0, AdvertOdd::AD_ReturnMain_Pause, false, false, GameState::Init, 0},
        {"m_Restart_Btn_Obj", 2, AdvertOdd::AD_RestartGame, false, false, GameState::Playing, 1},
        // No power: the add-power panel opens over the pause panel, nothing is spent or reported.
        {"m_Restart_Btn_Obj", 0, 0, true, true, GameState::Pause, 0},
    };
    UserData::SetRecentLevel(5);  // weights count from level 3
    for (const auto& c : cases) {
        UserData::SetPower(c.power);
        // The weight adds up over reports, so it is cleared to make each row show its own button's
        // share.
        advert->advertVar = 0;
        const int addPower = Opens(UIID::UI_AddPower);
        GameManager::SetState(GameState::Pause);
        UIManager::OpenUI(UIID::UI_Pause);
        UIManager::OpenUI(UIID::UI_Top);  // as the play panel's pause button does
        UI_Pause* pause = UI_Pause::instance;
        Ui(UIID::UI_Pause)->find(std::string("m_UI_Obj/") + c.button)->get_component<eng::Button>()->click();
        seconds(0.6);
        EXPECT_FLOAT_EQ(Weight(), c.weight) << c.button;
        EXPECT_EQ(Opens(UIID::UI_AddPower) - addPower, c.addPower ? 1 : 0) << c.button;
        EXPECT_EQ(Shown(UIID::UI_Pause), c.pauseStays) << c.button;
        EXPECT_EQ(GameManager::State(), c.state) << c.button;
        EXPECT_EQ(UserData::GetPower(), c.powerAfter) << c.button;
        EXPECT_EQ(Shown(UIID::UI_Main), std::string(c.button) == "m_Main_Btn_Obj") << c.button;
        // Opening and closing must keep the same panel object, since other code reaches it through
        // the static instance.
        EXPECT_EQ(UI_Pause::instance, pause);
        // Closed so that the next row's check for the main screen is not met by one left open
        // here.
        UIManager::CloseUIByID(UIID::UI_Main);
        UIManager::CloseUIByID(UIID::UI_Pause);
    }
}

TEST_F(ScreensSmallPanelsTest, RestartTappedTwiceSpendsOnce) {
    UserData::SetRecentLevel(5);
    // With 3 in store a single charge leaves 2 and a double one leaves 1, so the two outcomes can
    // be told apart.
    UserData::SetPower(3);
    GameManager::SetState(GameState::Pause);
    UIManager::OpenUI(UIID::UI_Pause);
    UIManager::OpenUI(UIID::UI_Top);
    eng::Button* restart =
        Ui(UIID::UI_Pause)->find("m_UI_Obj/m_Restart_Btn_Obj")->get_component<eng::Button>();
    restart->click();
    // A few frames put the second tap inside the closing animation, when the button still exists
    // but must no longer act.
    frames(3);
    restart->click();  // the panel is closing: this tap decides nothing
    seconds(0.6);
    EXPECT_EQ(UserData::GetPower(), 2);
    EXPECT_FLOAT_EQ(Weight(), AdvertOdd::AD_RestartGame) << "one restart reported";
    EXPECT_FALSE(Shown(UIID::UI_Pause));
}

// ---- settings ----

TEST_F(ScreensSmallPanelsTest, SettingSwitchesFollowTheSaveStore) {
    // Looks the button up and reads the sprite of its child 0 at each call, so it gives the icon
    // as it is now. In both sprite lists index 0 is off and 1 is on.
    auto icon = [](const char* button) {
        return w::SpriteName(w::Child(Ui(UIID::UI_Setting)->find(std::string("m_UI_Obj/") + button), 0));
    };
    UIManager::OpenUI(UIID::UI_Setting);
    UI_Setting* s = Panel<UI_Setting>(UIID::UI_Setting);
    // A fresh store has sound on. The presses below count from that, so the test stops here if it
    // does not hold.
    ASSERT_TRUE(UserData::IsOpenSound());
    EXPECT_EQ(icon("m_Sound_Btn_Obj"), s->m_Sound_Sprites[1]);

    s->m_Sound_Btn_Obj->get_component<eng::Button>()->click();
    EXPECT_FALSE(UserData::IsOpenSound());
    EXPECT_EQ(icon("m_Sound_Btn_Obj"), s->m_Sound_Sprites[0]);
    s->m_Sound_Btn_Obj->get_component<eng::Button>()->click();
    EXPECT_TRUE(UserData::IsOpenSound()) << "off then on gives the first value back";
    EXPECT_EQ(icon("m_Sound_Btn_Obj"), s->m_Sound_Sprites[1]);

    s->m_Shake_Btn_Obj->get_component<eng::Button>()->click();
    EXPECT_FALSE(UserData::IsOpenShake());
    EXPECT_EQ(icon("m_Shake_Btn_Obj"), s->m_Shake_Sprites[0]);

    // Changed elsewhere while hidden: the next opening shows the stored flags.
    s->m_Close_Btn_Obj->get_component<eng::Button>()->click();
    seconds(0.6);
    EXPECT_FALSE(Shown(UIID::UI_Setting));
    // Both flags are set to the opposite of what the panel last showed, sound from on to off and
    // shake from off to on, so an icon left over from before fails either way.
    UserData::OpenShake();
    UserData::CloseSound();
    UIManager::OpenUI(UIID::UI_Setting);
    EXPECT_EQ(icon("m_Sound_Btn_Obj"), s->m_Sound_Sprites[0]);
    EXPECT_EQ(icon("m_Shake_Btn_Obj"), s->m_Shake_Sprites[1]);
}

// ---- prompt ----

TEST_F(ScreensSmallPanelsTest, PromptClosesItselfAfterInitAndRestartsWhenReopened) {
    UIManager::OpenUI(UIID::UI_Prompt);
    UI_Prompt::instance->Init(0);
    EXPECT_EQ(Text(UI_Prompt::instance->m_Prompt_Info_Text.get()), UI_Config::GetTxt("txt_prompt_info_0"));
    EXPECT_FALSE(Text(UI_Prompt::instance->m_Prompt_Info_Text.get()).empty());
    seconds(1.0);
    UIManager::OpenUI(UIID::UI_Prompt);  // shown again before it closed
    UI_Prompt::instance->Init(0);
    // This is 2.0 s after the first Init, whose 1.5 s would have run out already. The second Init
    // came at 1.0 s and ends at 2.5 s, so the prompt is still up now and gone at 2.6 s.
    seconds(1.0);
    EXPECT_TRUE(Shown(UIID::UI_Prompt)) << "the re-opening started a new 1.5 s";
    seconds(0.6);
    EXPECT_FALSE(Shown(UIID::UI_Prompt));

    // The countdown is started by Init and not by opening, and the earlier ones must not carry
    // over into this opening.
    UIManager::OpenUI(UIID::UI_Prompt);  // without Init it stays
    seconds(5);
    EXPECT_TRUE(Shown(UIID::UI_Prompt));
}

// ---- guide card ----

TEST_F(ScreensSmallPanelsTest, GuideCardPausesUntilClosed) {
    // Set before the card opens, so that the change to Pause and the return to Playing can both be
    // seen.
    GameManager::SetState(GameState::Playing);
    UIManager::OpenUI(UIID::UI_NoviceGuide);
    UI_NoviceGuide* g = Panel<UI_NoviceGuide>(UIID::UI_NoviceGuide);
    g->Init(0);
    EXPECT_EQ(GameManager::State(), GameState::Pause);
    g->m_Close_Btn_Obj->get_component<eng::Button>()->click();
    EXPECT_EQ(GameManager::State(), GameState::Playing);
    EXPECT_FALSE(Shown(UIID::UI_NoviceGuide));
}

// ---- typing label ----

TEST_F(ScreensSmallPanelsTest, TypingLabel) {
    // A positive fixed count keeps that many leading characters on show; a negative one leaves out
    // that many at the end, so -3 on six characters keeps three. The rest appear at speed
    // characters a second and the cycle then restarts: three dots at 0.2 come at 5, 10 and 15 s,
    // and the label falls back at (3 + 1) / 0.2 = 20 s.
    struct Case {
        std::string words;
        int fixed;  // startShowCharNum
        float speed;
        std::vector<std::pair<double, std::string>> at;  // seconds from the start, text shown
    } cases[] = {
        {"Loading...",
         7,
         0.2f,
         {{0.1, "Loading"},
          {5.1, "Loading."},
          {10.1, "Loading.."},
          {15.1, "Loading..."},
          {19.9, "Loading..."},
          {20.1, "Loading"}}},
        {"加载中...", -3, 2, {{0.1, "加载中"}, {0.6, "加载中."}, {1.6, "加载中..."}, {2.1, "加载中"}}},
        {"OK", 7, 0.2f, {{0.1, "OK"}, {30, "OK"}}},  // shorter than the fixed part: all of it, always
    };
    for (const auto& c : cases) {
        eng::GameObject* o = eng::GameObject::create("Label");
        o->add_component<eng::Text>()->set_text(c.words);
        auto* anim = o->add_component<LoadText_Anim>();
        // Set after add_component, so the component must not read these two values while it is
        // being added.
        anim->startShowCharNum = c.fixed;
        anim->speed = c.speed;
        double t = 0;
        for (const auto& [when, shown] : c.at) {
            // The table holds times from the start, while seconds() moves on by a step, hence the
            // difference from the last sample.
            seconds(when - t);
            t = when;
            EXPECT_EQ(o->get_component<eng::Text>()->text(), shown) << c.words << " at " << when << " s";
        }
        eng::GameObject::destroy(o);
    }
}

// ---- pointer hand ----

TEST_F(ScreensSmallPanelsTest, HandFollowsThePointerAndShowsItsPressedLook) {
    eng::GameObject* root = eng::GameObject::create("HandRoot");
    // Kept inactive until the child, its image and the sprite list are in place, so that the
    // component finds them when it is enabled.
    root->set_active(false);
    eng::GameObject* hand = eng::GameObject::create("m_Hand_Obj", root);
    eng::GameObject::create("Image", hand)->add_component<eng::Image>();
    auto* h = root->add_component<UI_Hand>();
    // Index 0 is the released look and index 1 the pressed one.
    h->m_Hand_Sprites = {"Sprites/Hand", "Sprites/Star"};
    root->set_active(true);
    auto look = [&] { return w::SpriteName(w::Child(hand, 0)); };
    EXPECT_TRUE(hand->active_self());
    EXPECT_EQ(look(), "Sprites/Hand");

    // A queued event takes effect when a frame runs, so each one is followed by a frame before the
    // look or position is read.
    eng::input().queue({eng::PointerEvent::Kind::Press, {300, 500}});
    frames(1);
    EXPECT_EQ(look(), "Sprites/Star");
    eng::input().queue({eng::PointerEvent::Kind::Move, {320, 480}});
    frames(1);
    // The hand takes the pointer's coordinates unchanged, and a move does so while the pointer is
    // still pressed.
    EXPECT_EQ(hand->transform().position().x, 320);
    EXPECT_EQ(hand->transform().position().y, 480);
    eng::input().queue({eng::PointerEvent::Kind::Release, {320, 480}});
    frames(1);
    EXPECT_EQ(look(), "Sprites/Hand");

    // Switched off, the hand is hidden whenever the component is enabled again.
    h->isOpenHand = false;
    // The flag is tested through a disable and enable, the point at which visibility is decided;
    // nothing here says that clearing it hides the hand at once.
    h->set_enabled(false);
    h->set_enabled(true);
    EXPECT_FALSE(hand->active_self());
}

}  // namespace
