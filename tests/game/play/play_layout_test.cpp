// The play screen as shipped (its panel template, every cabinet of the table) on every screen shape from
// 3:4 to 9:21 with the banner's height kept free at the bottom: no control reaches into the banner, the
// camera is the cabinet table's (its field of view widened on screens taller than 2:1) and frames the
// cabinet between the header and the board row, every front slot of every cabinet is big enough to tap
// (the smallest is printed per cabinet and screen), and the header hides under the top bar.
#include "tests/game/play/play_fixture.h"

#include <algorithm>
#include <cstdio>

#include "engine/fx/particles.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui.h"
#include "game/monetisation/ad_views.h"

namespace {

constexpr float kReferencePixelsPerPoint = 1080.0f / 411;  // the reference screen: a 411-point-wide phone
constexpr float kMinSlotPoints = 44;                       // about 7 mm: a comfortable tap
constexpr float kSlotClearHeight = 1.04f;                  // Box template: floor top to the roof's underside

struct Shape {
    int w, h;
};
// 3:4, 9:16 at two sizes, 9:19.5, 9:20, 9:21.
constexpr Shape kShapes[] = {{900, 1200}, {540, 960}, {1080, 1920}, {1080, 2340}, {1080, 2400}, {1080, 2520}};

class PlayLayoutTest : public PlayTest {
protected:
    eng::GameObject* canvas = nullptr;

    void SetUp() override {
        PlayTest::SetUp();
        RegisterServicesComponents();
        eng::register_fx_components();
        // The real play panel on a real screen canvas, instead of the fixture's plain one.
        eng::GameObject::destroy(UIManager::GetUi(UIID::UI_Play));
        frames(1);
        canvas = UIManager::Instance->game_object();
        canvas->add_component<eng::Canvas>();
        UIManager::Instance->Uis[static_cast<int>(UIID::UI_Play)].reset();
        UIManager::Instance->templates[static_cast<int>(UIID::UI_Play)] = true;
        services.bottomReserve = AdViews::kBannerHeight;
        services.Record(game_test::FakeServices::kBanner);
        std::string error;
        eng::GameObject* p = eng::Templates::instantiate("Prefabs/UI/UI_Play", canvas, &error);
        ASSERT_NE(p, nullptr) << error;
        p->set_name("UI_Play");
        UIManager::Instance->Uis[static_cast<int>(UIID::UI_Play)] = p;
    }
    void TearDown() override {
        eng::screen() = eng::Screen{};
        PlayTest::TearDown();
    }

    // Level 2 on `cabinet` with the most boards any level of the table gives it.
    void UseCabinet(const CabinetData& cabinet) {
        UseLevel();
        int boards = 2;
        for (const LevelData& l : UI_Config::levelConfig.levels)
            if (l.cabinetID == cabinet.id) boards = std::max(boards, l.boardNum);
        for (LevelData& l : UI_Config::levelConfig.levels) {
            l.cabinetID = cabinet.id;
            l.boardNum = boards;
        }
    }

    static eng::Rect ScreenRect(const eng::GameObject* obj) {
        eng::vec3 c[4];
        obj->get_component<eng::RectTransform>()->world_corners(c);
        eng::Rect r = eng::Rect::from_min_max({c[0].x, c[0].y}, {c[0].x, c[0].y});
        for (const eng::vec3& p : c)
            r = eng::Rect::from_min_max(glm::min(r.min(), {p.x, p.y}), glm::max(r.max(), {p.x, p.y}));
        return r;
    }
    static float Scale() { return std::min(eng::screen().width / 1080.0f, eng::screen().height / 1920.0f); }
};

TEST_F(PlayLayoutTest, EveryCabinetOnEveryScreenShapeFitsBetweenHeaderAndBoardsAboveTheBanner) {
    ASSERT_FALSE(UI_Config::cabinetConfig.cabinets.empty());
    for (const Shape shape : kShapes) {
        eng::screen().width = shape.w;
        eng::screen().height = shape.h;
        // The canvas takes the new screen: the game's frame lays the interface out before the level is
        // built; the fixture's frames do not, and a stale layout would measure the band in the last
        // screen's pixels.
        eng::ui::layout();
        frames(1);
        const float bannerTop = AdViews::kBannerHeight * Scale();
        const float minSlot = kMinSlotPoints * kReferencePixelsPerPoint * Scale();
        for (const CabinetData& cabinet : UI_Config::cabinetConfig.cabinets) {
            SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h) + ", cabinet " +
                         std::to_string(cabinet.id));
            UseCabinet(cabinet);
            ASSERT_NO_FATAL_FAILURE(Open({}));
            const TM_Game::ViewBand band = play->ViewBand();
            ASSERT_TRUE(band.set);

            // Every control of the play screen stands above the banner.
            float boostersTop = 0;
            for (eng::Button* b : play->game_object()->get_components_in_children<eng::Button>(true)) {
                const eng::Rect r = ScreenRect(b->game_object());
                EXPECT_GE(r.y, bannerTop - 0.5f) << b->game_object()->name();
                if (r.y < shape.h * 0.5f) boostersTop = std::max(boostersTop, r.max().y);
            }
            const float headerBottom = (band.top + 1) * 0.5f * shape.h;
            ASSERT_GT(boostersTop, bannerTop);

            // The camera is the table's: no fit of its own.
            const eng::Camera* cam = eng::Camera::main();
            EXPECT_FLOAT_EQ(cam->field_of_view, TM_Game::ViewForScreen(static_cast<float>(cabinet.cameraSize),
                                                                       float(shape.w), float(shape.h)));
            EXPECT_FLOAT_EQ(cam->transform().position().y, static_cast<float>(cabinet.cameraY));
            EXPECT_FLOAT_EQ(cam->transform().position().z, static_cast<float>(cabinet.cameraDistance));

            // The board row stands above the boosters and inside the screen's width.
            float rowTop = 0;
            for (TM_Board* board : game->Boards()) {
                const eng::vec3 at = cam->world_to_screen(board->transform().position());
                EXPECT_GT(at.y, boostersTop) << "board " << board->BoardID;
                EXPECT_GT(at.x, 0);
                EXPECT_LT(at.x, shape.w);
                rowTop = std::max(
                    rowTop, cam->world_to_screen(board->transform().transform_point(
                                                     {0, TM_GameTra::kRowFoot + TM_GameTra::kRowHeight, 0}))
                                .y);
            }

            // The whole cabinet, whichever way it is turned, between the row and the header; the front
            // boxes inside the width; every front slot at least 44 points tall.
            float radius = 0, yMin = 0, yMax = 0;
            ASSERT_TRUE(game->CabinetBounds(&radius, &yMin, &yMax));
            for (int a = 0; a < 32; ++a) {
                const float th = a * 3.14159265f / 16;
                for (float y : {yMin, yMax}) {
                    const eng::vec3 p =
                        cam->world_to_screen({radius * std::cos(th), y, radius * std::sin(th)});
                    EXPECT_GE(p.y, rowTop) << "angle " << a;
                    EXPECT_LE(p.y, headerBottom + 0.5f) << "angle " << a;
                }
            }
            const int perLayer = play->boxLength;
            float smallest = 1e9f;
            for (int layer = 0; layer * perLayer < static_cast<int>(game->boxList.size()); ++layer) {
                TM_Box* front = game->BoxAt(layer * perLayer);  // box 0 of a layer faces the camera at rest
                for (int s = 0; s < front->boxCapacity; ++s) {
                    const eng::Transform& holder = front->ModelHolder()->transform();
                    const eng::vec3 slot = front->SlotLocalPosition(s);
                    const eng::vec3 foot = holder.transform_point(slot);
                    const eng::vec3 head = holder.transform_point(slot + eng::vec3(0, kSlotClearHeight, 0));
                    smallest =
                        std::min(smallest, cam->world_to_screen(head).y - cam->world_to_screen(foot).y);
                    const float x = cam->world_to_screen(foot).x;
                    EXPECT_GT(x, 0);
                    EXPECT_LT(x, shape.w);
                }
            }
            const float points = smallest / (kReferencePixelsPerPoint * Scale());
            EXPECT_GE(smallest, minSlot) << points << " pt a slot";
            std::printf("front slot: cabinet %d at %dx%d: %.1f pt\n", cabinet.id, shape.w, shape.h, points);
            UIManager::CloseUIByID(UIID::UI_Play);
            frames(1);
        }
    }
}

TEST_F(PlayLayoutTest, TheHeaderHidesUnderTheTopBarAndComesBack) {
    UseLevel();
    ASSERT_NO_FATAL_FAILURE(Open({}));
    eng::GameObject* level = play->m_Level_Obj.get();
    eng::GameObject* pause = play->m_Pause_Btn_Obj.get();
    auto alpha = [](eng::GameObject* o) {
        const auto* g = o->get_component<eng::CanvasGroup>();
        return g ? g->alpha : 1.0f;
    };
    EXPECT_EQ(alpha(level), 1);
    UIManager::OpenUI(UIID::UI_Top);
    frames(1);
    EXPECT_EQ(alpha(level), 0);
    EXPECT_EQ(alpha(pause), 0);
    EXPECT_FALSE(pause->get_component<eng::CanvasGroup>()->blocks_raycasts);
    // The booster buttons are not part of the header.
    EXPECT_EQ(alpha(play->m_Hint_Btn_Obj.get()), 1);
    UIManager::CloseUIByID(UIID::UI_Top);
    frames(1);
    EXPECT_EQ(alpha(level), 1);
    EXPECT_EQ(alpha(pause), 1);
}

}  // namespace
