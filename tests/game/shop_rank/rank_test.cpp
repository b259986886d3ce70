// The rank list on the shipped template: the stored climb, the made-up rows around it, the player's row
// rising with its numbers counting, rows kept for later showings, and the way on to the win screen.
#include "tests/game/shop_rank/shop_rank_fixture.h"

#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "game/data/static_data.h"
#include "game/data/ui_config.h"
#include "game/ui/ui_rank.h"
#include "game/ui/ui_text_anim.h"

namespace shop_rank_test {
namespace {

class RankTest : public PanelTest {
protected:
    int climb = 30;  // places the next showing climbs
    void SetUp() override {
        PanelTest::SetUp();
        services.draw = [this](int min, int max) {
            EXPECT_EQ(min, 30);
            EXPECT_EQ(max, 80);
            return climb;
        };
        services.Record(game_test::FakeServices::kRandom);
        UserData::Store()->set_int("PlayerRank", 60099);  // the new player's rank, as if drawn and kept
        UI_Config::nameConfig.names = {{1, "Mia"}, {2, "Noah"}};
        UI_Config::handConfig.hands = {{1, "Sprites/Avatar2"}};
        UI_Config::stageCache.reset();
    }
    UI_Rank& Open() {
        UIManager::OpenUI(UIID::UI_Rank);
        EXPECT_NE(UI_Rank::instance, nullptr);
        return *UI_Rank::instance;
    }
    static std::vector<std::string> RowRanks(const UI_Rank& r) {
        std::vector<std::string> out;
        const eng::Transform& list = r.m_Ranking_List_Tra->transform();
        for (int i = 0; i < list.child_count(); ++i) {
            eng::GameObject* row = list.child(i)->game_object();
            if (row->active_self()) out.push_back(Text(row->get_component<UI_Rank_Item>()->m_Ranking_Text));
        }
        return out;
    }
    // Centre height of a widget on screen, whatever its pivot.
    static float CentreY(const eng::GameObject* o) {
        eng::vec3 c[4];
        o->get_component<eng::RectTransform>()->world_corners(c);
        return (c[0].y + c[1].y + c[2].y + c[3].y) / 4;
    }
    // The made-up row showing a rank, or null.
    static const eng::GameObject* RowOf(const UI_Rank& r, int rank) {
        const eng::Transform& list = r.m_Ranking_List_Tra->transform();
        for (int i = 0; i < list.child_count(); ++i) {
            const eng::GameObject* row = list.child(i)->game_object();
            if (row->active_self() &&
                Text(row->get_component<UI_Rank_Item>()->m_Ranking_Text) == "#" + std::to_string(rank))
                return row;
        }
        return nullptr;
    }
    static std::string RankLabel(const UI_Rank& r) { return Text(r.m_PlayerRank_Text_Obj->game_object()); }
    static std::string ScoreLabel(const UI_Rank& r) { return Text(r.m_PlayerScore_Text_Obj->game_object()); }
};

TEST_F(RankTest, FirstShowingStoresTheClimbAndListsTheRowsBetween) {
    UserData::SetStar(12);
    UI_Config::stageCache.star = 3;
    UI_Config::stageCache.subTime = 45.5f;  // 3 x 10 - (45.5 - 60 towards zero = -14) = 44
    UI_Rank& r = Open();
    EXPECT_EQ(UserData::GetPlayerRank(), 60099 - 30);
    EXPECT_EQ(UserData::GetPlayerScore(), 12 + 44);
    EXPECT_EQ(r.addScore, 44);

    const std::vector<std::string> ranks = RowRanks(r);
    ASSERT_EQ(ranks.size(), 33u);
    EXPECT_EQ(ranks.front(), "#60067") << "two places above the new rank";
    EXPECT_EQ(ranks[2], "#60069") << "row 2 carries the new rank";
    EXPECT_EQ(ranks.back(), "#60099") << "down to the old rank";
    const UI_Rank_Item* rival =
        r.m_Ranking_List_Tra->transform().child(5)->game_object()->get_component<UI_Rank_Item>();
    EXPECT_TRUE(Text(rival->m_Name_Text) == "Mia" || Text(rival->m_Name_Text) == "Noah");
    EXPECT_EQ(screen_widgets::SpriteName(rival->m_Hand_Img), "Sprites/Avatar2");

    // The player's row starts at the old rank and score, at the bottom, then climbs.
    EXPECT_EQ(RankLabel(r), "#60099");
    EXPECT_EQ(ScoreLabel(r), "12");
    eng::Transform& row = r.m_PlayerRanking_Obj->game_object()->transform();
    EXPECT_EQ(row.position(), r.m_PlayerPos_Tra_1->transform().position());
    seconds(1.15);
    EXPECT_EQ(RankLabel(r).rfind("# 600", 0), 0u) << "the count has started: " << RankLabel(r);
    EXPECT_GT(row.position().y, r.m_PlayerPos_Tra_1->transform().position().y) << "the row is rising";
    seconds(1.2);
    EXPECT_EQ(RankLabel(r), "# 60069") << "the count's prefix is '# '";
    EXPECT_EQ(ScoreLabel(r), "56");
    EXPECT_FALSE(r.m_PlayerRank_Text_Obj->isAnim);
    EXPECT_NEAR(row.position().y, r.m_PlayerPos_Tra_2->transform().position().y, 0.5f);
    EXPECT_NEAR(row.local_scale().x, 1.3f, 1e-4f);
    EXPECT_FLOAT_EQ(r.m_Ranking_Scrollbar->value(), 1) << "the list scrolled to the new rank";
    EXPECT_FALSE(r.isValue);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(RankTest, SlowLevelLowersTheScore) {
    UserData::SetPlayerRankAndScore(500, 20);
    UI_Config::stageCache.subTime = 90;  // no stars, 30 s over
    UI_Rank& r = Open();
    EXPECT_EQ(r.addScore, -30);
    EXPECT_EQ(UserData::GetPlayerScore(), -10);
    EXPECT_EQ(UserData::GetPlayerRank(), 470);
    seconds(2.5);
    EXPECT_EQ(ScoreLabel(r), "-10");
}

// The score label counts to the stored score and never past it, at the top of the store's range too.
TEST_F(RankTest, ScoreCountNeverShowsMoreThanTheStoredScore) {
    for (const int stored : {2147483647 - 44, 2147483647}) {
        SCOPED_TRACE(stored);
        UserData::SetPlayerRankAndScore(500, stored);
        UI_Config::stageCache.star = 3;
        UI_Config::stageCache.subTime = 45.5f;  // 44 more: saturates at the largest score
        UI_Rank& r = Open();
        const long long kept = UserData::GetPlayerScore();
        EXPECT_EQ(kept, 2147483647);
        for (int i = 0; i < 150; ++i) {
            frames(1);
            EXPECT_LE(std::stoll(ScoreLabel(r)), kept) << ScoreLabel(r);
        }
        EXPECT_EQ(ScoreLabel(r), "2147483647");
        UIManager::CloseUI(r.game_object(), false);
        frames(1);
    }
}

TEST_F(RankTest, RowsAreCopiedWhenNeededAndKeptForLaterShowings) {
    UserData::SetPlayerRankAndScore(10000, 0);
    struct Case {
        int climb;
        size_t shown, children;
        const char* top;
    };
    for (const Case& c : {Case{50, 53, 53, "#9948"}, Case{30, 33, 53, "#9918"}, Case{79, 82, 82, "#9839"}}) {
        SCOPED_TRACE("climb " + std::to_string(c.climb));
        climb = c.climb;
        UI_Rank& r = Open();
        EXPECT_EQ(RowRanks(r).size(), c.shown);
        EXPECT_EQ(static_cast<size_t>(r.m_Ranking_List_Tra->transform().child_count()), c.children);
        EXPECT_EQ(RowRanks(r).front(), c.top);
        seconds(0.2);
        UIManager::CloseUI(r.game_object(), false);
    }
}

TEST_F(RankTest, OpeningAgainMidClimbStartsAFreshClimb) {
    UserData::SetPlayerRankAndScore(1000, 0);
    UI_Rank& r = Open();
    seconds(1.3);  // climbing
    climb = 40;
    Open();
    EXPECT_EQ(UserData::GetPlayerRank(), 930);
    EXPECT_EQ(RankLabel(r), "#970");
    EXPECT_EQ(r.m_PlayerRanking_Obj->game_object()->transform().position(),
              r.m_PlayerPos_Tra_1->transform().position());
    seconds(2.5);
    EXPECT_EQ(RankLabel(r), "# 930");
}

TEST_F(RankTest, CloseLeadsToTheWinScreen) {
    UI_Rank& r = Open();
    r.OnClick_Close_Btn();
    EXPECT_FALSE(Shown(UIID::UI_Rank));
    EXPECT_TRUE(Shown(UIID::UI_Win));
}

TEST_F(RankTest, ClimbStopsAtFirstPlace) {
    struct Case {
        int old_rank, climb, new_rank;
        size_t rows;  // ranks from two above the new one (but not above 1) down to the old one
    } cases[] = {{40, 30, 10, 33}, {10, 30, 1, 10}, {2, 30, 1, 2}, {1, 30, 1, 1}};
    for (const auto& c : cases) {
        UserData::SetPlayerRankAndScore(c.old_rank, 0);
        climb = c.climb;
        UI_Rank& r = Open();
        EXPECT_EQ(UserData::GetPlayerRank(), c.new_rank) << "from " << c.old_rank;
        const std::vector<std::string> ranks = RowRanks(r);
        ASSERT_EQ(ranks.size(), c.rows) << "from " << c.old_rank;
        EXPECT_EQ(ranks.back(), "#" + std::to_string(c.old_rank));
        for (const auto& label : ranks) EXPECT_NE(label.find('#'), std::string::npos);
        EXPECT_NE(ranks.front(), "#0");
        EXPECT_NE(ranks.front(), "#-1");
        seconds(2.5);
        EXPECT_EQ(RankLabel(r), "# " + std::to_string(c.new_rank));
    }
}

// The player's row starts over the row of its old rank and rises onto the row of its new rank, also near
// the top, where there are fewer than two places above it, and when the list is too short to scroll.
TEST_F(RankTest, PlayerRowSitsOnTheRowsOfItsRanks) {
    struct Case {
        int old_rank, climb, new_rank;
    } cases[] = {{10000, 30, 9970}, {40, 30, 10}, {32, 30, 2}, {31, 30, 1},
                 {10, 30, 1},       {4, 2, 2},    {2, 30, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.old_rank) + " to " + std::to_string(c.new_rank));
        UserData::SetPlayerRankAndScore(c.old_rank, 0);
        climb = c.climb;
        UI_Rank& r = Open();
        const eng::GameObject* player = r.m_PlayerRanking_Obj->game_object();
        seconds(0.5);  // the list stands at its bottom end
        ASSERT_NE(RowOf(r, c.old_rank), nullptr);
        EXPECT_NEAR(CentreY(player), CentreY(RowOf(r, c.old_rank)), 0.5f);
        seconds(2.0);  // scrolled to the top end, the row has risen
        ASSERT_NE(RowOf(r, c.new_rank), nullptr);
        EXPECT_NEAR(CentreY(player), CentreY(RowOf(r, c.new_rank)), 0.5f);
        EXPECT_EQ(RankLabel(r), "# " + std::to_string(c.new_rank));
        UIManager::CloseUI(r.game_object(), false);
    }
}

}  // namespace
}  // namespace shop_rank_test
