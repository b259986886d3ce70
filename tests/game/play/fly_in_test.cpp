// Fly-in icons: the icon's own grant, flight and arrival; the reward fly-in's icon counts and its credit
// 0.7 s later; the pulse.
#include "tests/game/play/play_fixture.h"

#include "engine/ui/canvas.h"
#include "game/gameplay/scale_anim.h"

namespace {

// Checks the fly-in icons by stepping game time to just before and just after each expected
// moment. Two tests start a bare icon through OnAnimInit, and two go through the level's
// OnAddAwardAnim and then search the level object's children for live icons. The last test drives
// a scale pulse alone. Cases share one fixture and its stored user data, so counts are compared
// with a value read just before the call, and each case waits for its icons to finish.
AddItem_Anim* MakeIcon(eng::GameObject* parent) {
    eng::GameObject* o = eng::Templates::instantiate("Prefabs/UI/Fly/Fly_Coin", parent);
    return o ? o->get_component<AddItem_Anim>() : nullptr;
}

// Inactive icons are counted too, and those already marked destroyed are skipped because the
// search can still return them.
int IconsUnder(eng::GameObject* root) {
    int n = 0;
    for (AddItem_Anim* a : root->get_components_in_children<AddItem_Anim>(true))
        if (!a->is_destroyed()) ++n;
    return n;
}

TEST_F(PlayTest, IconLandsOnItsTargetThenReportsDestroysAndActs) {
    eng::GameObject* parent = eng::GameObject::create("Layer");
    AddItem_Anim* icon = MakeIcon(nullptr);
    ASSERT_NE(icon, nullptr);
    // The Ref turns false once the object is destroyed, so arrival can be tested without touching
    // the raw icon pointer, which would dangle by then.
    eng::Ref<eng::GameObject> obj(icon->game_object());
    int actions = 0;
    icon->OnAnimInit(
        {500, 500, 0}, {100, 1800, 0}, parent, -1, 0, [&] { ++actions; }, 0.25f);
    EXPECT_EQ(obj->parent(), parent);
    EXPECT_EQ(obj->transform().local_scale(), eng::vec3(0));
    const eng::vec3 p = obj->transform().position();
    EXPECT_LE(std::abs(p.x - 500), 200.0f);
    EXPECT_LE(std::abs(p.y - 500), 200.0f);
    // Arrival is pinned between 0.85 s and 0.95 s: at the first the icon is full size and the
    // action has not run, at the second it is gone.
    seconds(0.85);
    ASSERT_TRUE(obj);
    EXPECT_EQ(actions, 0);
    EXPECT_EQ(obj->transform().local_scale(), eng::vec3(1));
    seconds(0.1);
    EXPECT_FALSE(obj);
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(weights, std::vector<float>{0.25f});
    seconds(1);
    EXPECT_EQ(actions, 1);
}

// These kind numbers belong to the icon alone and differ from those of OnAddAwardAnim: 3 adds
// hints here but refreshes there.
TEST_F(PlayTest, IconGrantsItsKindOnceWhenStarted) {
    struct Case {
        int type;
        std::function<int()> count;
    };
    const std::vector<Case> cases = {
        {0, [] { return UserData::GetGold(); }},
        {3, [] { return UserData::GetHintNum(); }},
        {4, [] { return UserData::GetCoolTimeNum(); }},
        {5, [] { return UserData::GetMagnetNum(); }},
        {6, [] { return UserData::GetAddLevelTimeNum(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const int before = c.count();
        MakeIcon(nullptr)->OnAnimInit({0, 0, 0}, {10, 10, 0}, nullptr, c.type, 4, nullptr, 0);
        // No frame has passed yet, so the grant must happen inside OnAnimInit. The second check,
        // after landing, catches a second grant on arrival.
        EXPECT_EQ(c.count(), before + 4);
        seconds(1);
        EXPECT_EQ(c.count(), before + 4);
    }
    const int gold = UserData::GetGold();
    // Kind -1 grants no gold even with an amount of 4.
    MakeIcon(nullptr)->OnAnimInit({0, 0, 0}, {10, 10, 0}, nullptr, -1, 4, nullptr, 0);
    EXPECT_EQ(UserData::GetGold(), gold);
}

TEST_F(PlayTest, RewardFlyInShowsItsIconsAndCreditsAfterSevenTenths) {
    struct Case {
        int type, num, icons;
        std::function<int()> count;
    };
    // Gold shows three icons whether the amount is 50 or 1, while the other kinds here show one
    // icon per unit.
    const std::vector<Case> cases = {
        {0, 50, 3, [] { return UserData::GetGold(); }},
        {0, 1, 3, [] { return UserData::GetGold(); }},
        {2, 2, 2, [] { return UserData::GetHintNum(); }},
        {3, 1, 1, [] { return UserData::GetRefreshNum(); }},
        {4, 3, 3, [] { return UserData::GetCoolTimeNum(); }},
    };
    // The order matters: positions line up with the kinds, so kind 2 credits hints and index 2
    // holds the hint icon.
    game->m_AddPropAnim_Prefabs = {"Prefabs/UI/Fly/Fly_Coin", "Prefabs/UI/Fly/Fly_Power",
                                   "Prefabs/UI/Fly/Fly_Hint", "Prefabs/UI/Fly/Fly_Refresh",
                                   "Prefabs/UI/Fly/Fly_CoolTime"};
    UseLevel();
    Open({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const int before = c.count();
        game->OnAddAwardAnim(c.type, c.num, {540, 900, 0});
        EXPECT_EQ(IconsUnder(game->game_object()), c.icons);
        // The count must still be unchanged at 0.65 s and full at 0.75 s. This also shows that
        // these icons grant nothing when they start, unlike a bare icon given a kind.
        seconds(0.65);
        EXPECT_EQ(c.count(), before);
        seconds(0.1);
        EXPECT_EQ(c.count(), before + c.num);
        seconds(0.5);
        // The next case counts every live icon under the level object, so leftovers would spoil
        // its number.
        EXPECT_EQ(IconsUnder(game->game_object()), 0);
    }
    EXPECT_EQ(Text(play->m_HintNum_Text), std::to_string(UserData::GetHintNum()));
}

TEST_F(PlayTest, RewardIconsFlyOnTheInterfaceAboveThePanelsWithTheirBurstScaledToTheScreen) {
    // The screen is global state. The destructor puts it back even when a failed ASSERT leaves the
    // test early.
    struct RestoreScreen {
        eng::Screen saved = eng::screen();
        ~RestoreScreen() { eng::screen() = saved; }
    } restore;
    game->m_AddPropAnim_Prefabs = {"Prefabs/UI/Fly/Fly_Coin", "Prefabs/UI/Fly/Fly_Power",
                                   "Prefabs/UI/Fly/Fly_Hint", "Prefabs/UI/Fly/Fly_Refresh",
                                   "Prefabs/UI/Fly/Fly_CoolTime"};
    UseLevel();
    Open({});
    struct Case {
        int width, height;
        float k;  // screen pixels per reference pixel
    };
    // In each case k is width / 1080. The 720x1920 screen has full height but two thirds of the
    // width, so scaling by height would fail there.
    for (const Case& c : {Case{1080, 1920, 1}, Case{540, 960, 0.5f}, Case{720, 1920, 720 / 1080.0f}}) {
        eng::screen().width = c.width;
        eng::screen().height = c.height;
        for (int type : {0, 1, 2, 3, 4}) {
            SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + ", kind " +
                         std::to_string(type));
            game->OnAddAwardAnim(type, 1, {500, 900, 0});
            // Start positions are stored now because the burst is measured as movement from each
            // icon's own random start.
            std::vector<std::pair<AddItem_Anim*, eng::vec3>> icons;
            for (AddItem_Anim* a : game->game_object()->get_components_in_children<AddItem_Anim>(true))
                if (!a->is_destroyed()) icons.emplace_back(a, a->transform().position());
            ASSERT_FALSE(icons.empty());
            for (const auto& [icon, start] : icons) {
                const eng::Canvas* canvas = eng::canvas_of(icon->game_object());
                ASSERT_NE(canvas, nullptr) << "no canvas draws the icon";
                EXPECT_GT(canvas->sorting_order, 0) << "drawn above the panels it leaves and reaches";
                // At 720 wide the limit is 200 * 0.667 + 0.5, about 133.8 pixels.
                EXPECT_LE(std::abs(start.x - 500), 200 * c.k + 0.5f) << "scatter in screen pixels";
                EXPECT_LE(std::abs(start.y - 900), 200 * c.k + 0.5f);
            }
            seconds(0.2);  // the burst: offset (-50, -200) reference pixels
            for (const auto& [icon, start] : icons) {
                const eng::vec3 moved = icon->transform().position() - start;
                // At 540 wide the burst has moved the icon by (-25, -100) pixels after 0.2 s.
                EXPECT_NEAR(moved.x, -50 * c.k, 1);
                EXPECT_NEAR(moved.y, -200 * c.k, 1);
            }
            seconds(1.5);
        }
    }
}

TEST_F(PlayTest, ScalePulsesBetweenItsBounds) {
    eng::GameObject* o = eng::GameObject::create("Pulse");
    // The component is added while the object is inactive, so its enabling step runs at the next
    // set_active(true).
    o->set_active(false);
    auto* s = o->add_component<Scale_Anim>();
    o->set_active(true);
    EXPECT_FLOAT_EQ(o->transform().local_scale().x, 1);
    EXPECT_EQ(s->state, 0);
    // Both start outside the pulse's range, so the first sample replaces them.
    float lo = 10, hi = 0;
    frames(2);  // the first step goes below the range, then the pulse sets in
    for (int i = 0; i < 120; ++i) {
        frames(1);
        lo = std::min(lo, o->transform().local_scale().x);
        hi = std::max(hi, o->transform().local_scale().x);
    }
    EXPECT_NEAR(lo, 1.0f, 0.02f);
    EXPECT_NEAR(hi, 1.2f, 0.02f);
    // Enabling again starts over from the start scale.
    o->set_active(false);
    o->set_active(true);
    EXPECT_FLOAT_EQ(s->curScale, 1);
}

}  // namespace
