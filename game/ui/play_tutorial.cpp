// The first level's tutorial, run by the play panel (PlayTutorial).
//
// The steps come from the tutorial table in order; the save store's step counter says which one is
// current. Every frame the current step puts the pointing hand (or the swipe hand) over its target and
// the scene sign beside it, so both follow the cabinet as it turns. Only the step's own action on its own
// target advances it: a tap in Newbie mode casts against the one layer the step expects, and a turn step
// waits for a release with the heading inside its window. After the last step the counter stays past the
// table's end until the level is played again, which starts the tutorial over from step 1.
//
// Table rows that cannot be carried out on the level (a missing box, board or model, a bad heading
// window, a target that refuses the held model) end the tutorial with an error naming the step, and the
// player goes on in free play with nothing lost.
#include "game/ui/play_tutorial.h"

#include <cmath>
#include <optional>

#include "engine/core/check.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/parse.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "game/data/config_records.h"
#include "game/data/static_data.h"
#include "game/data/ui_config.h"
#include "game/data/user_data.h"
#include "game/gameplay/tm_board.h"
#include "game/gameplay/tm_box.h"
#include "game/gameplay/tm_box_manager.h"
#include "game/gameplay/tm_game.h"
#include "game/gameplay/tm_game_tra.h"
#include "game/gameplay/tm_model.h"
#include "game/monetisation/statistic_data.h"
#include "game/services/text_node.h"
#include "game/ui/ui_play.h"
#include "game/ui/ui_play_turn.h"

namespace {

constexpr const char* kNewbieTable = "Config/NewbieConfig";
constexpr const char* kSignPrefab = "Prefabs/Game/Sign";  // used when the scene names none
constexpr const char* kTipPrefab = "Prefabs/UI/Tutorial/UI_NewbieTip";
// The pointing hand's fingertip, from the centre of its 160-pixel image (reference pixels, y up).
const eng::vec3 kFingerTip{-14, 66, 0};
constexpr float kSwipeSpan = 220;     // reference pixels either side of the swipe hand's rest place
constexpr float kSwipePeriod = 1.4f;  // seconds per sweep
constexpr float kSwipeBelow = 90;     // reference pixels from the cabinet's lower front edge down to the hand

template <class T>
T* FindUp(eng::GameObject* obj) {
    for (; obj; obj = obj->parent())
        if (T* c = obj->get_component<T>()) return c;
    return nullptr;
}

eng::GameObject* Up(eng::GameObject* obj, int levels) {
    for (int i = 0; obj && i < levels; ++i) obj = obj->parent();
    return obj;
}

eng::GameObject* CabinetRoot() {
    return TM_GameTra::instance ? TM_GameTra::instance->m_Box_Tra.get() : nullptr;
}

eng::GameObject* BoardRow() {
    return TM_GameTra::instance ? TM_GameTra::instance->m_Board_Tra.get() : nullptr;
}

void HideSign() {
    if (TM_GameTra::instance) TM_GameTra::instance->Init();
}

std::string StepName(const NewbieData* d) {
    return std::string(kNewbieTable) + " step " + std::to_string(d ? d->id : 0);
}

eng::vec3 SlotWorld(const TM_Box* box, int slot) {
    eng::GameObject* holder = box->ModelHolder();
    const eng::vec3 local = box->SlotLocalPosition(slot);
    return holder ? holder->transform().transform_point(local) : box->transform().transform_point(local);
}

}  // namespace

// ---- Helpers ----

std::optional<NewbieRange> ParseNewbieRange(const std::string& text) {
    const auto slash = text.find('/');
    if (slash == std::string::npos) return std::nullopt;
    const auto lo = eng::parse_int(std::string_view(text).substr(0, slash));
    const auto hi = eng::parse_int(std::string_view(text).substr(slash + 1));
    if (!lo || !hi || *lo > *hi) return std::nullopt;
    return NewbieRange{*lo, *hi};
}

float CabinetHeading(const eng::GameObject* cabinetRoot) {
    if (!cabinetRoot) return 0;
    float y = std::fmod(cabinetRoot->transform().euler_angles().y, 360.0f);
    if (y < 0) y += 360;
    return y;
}

bool IsHeadingInRange(float heading, const NewbieRange& range) {
    return range.min <= heading && heading <= range.max;
}

// Child i of obj, counting only children not waiting for destruction: a rebuilt level's old layers and
// boards stay in the tree until the end of the frame.
static eng::GameObject* LiveChild(const eng::GameObject* obj, int i) {
    if (!obj || i < 0) return nullptr;
    const eng::Transform& t = obj->transform();
    for (int k = 0; k < t.child_count(); ++k) {
        eng::GameObject* c = t.child(k)->game_object();
        if (c->is_destroyed()) continue;
        if (i-- == 0) return c;
    }
    return nullptr;
}

TM_Box* NewbieBox(const eng::GameObject* cabinetRoot, int b, int boxLength) {
    if (b < 0 || boxLength <= 0) return nullptr;
    eng::GameObject* layer = LiveChild(cabinetRoot, b / boxLength);
    auto* manager = layer ? layer->get_component<TM_BoxManager>() : nullptr;
    const size_t k = static_cast<size_t>(b % boxLength);
    if (!manager || k >= manager->m_Box_Obj_Tra.size()) return nullptr;
    eng::GameObject* box = manager->m_Box_Obj_Tra[k].get();
    return box ? box->get_component<TM_Box>() : nullptr;
}

TM_Board* NewbieBoard(const eng::GameObject* boardRow, int i) {
    eng::GameObject* board = LiveChild(boardRow, i);
    return board ? board->get_component<TM_Board>() : nullptr;
}

std::string NewbieTipKey(int type) {
    switch (type) {
        case 0:
            return "txt_newbie_take";
        case 1:
            return "txt_newbie_put";
        case 2:
            return "txt_newbie_park";
        case 3:
            return "txt_newbie_turn";
        case 4:
            return "txt_newbie_take_back";
        default:
            return "";
    }
}

// ---- Set-up and steps ----

void PlayTutorial::OnInit_Newbie() {
    const bool tutorialLevel = isNewbie;  // chosen with the input mode for a level of type 1
    isNewbie = false;
    turned_ = false;
    curNewbieData = nullptr;
    curNewbieObj.reset();
    if (tutorialLevel) {
        // Every play of the level starts the lesson over from its first step, finished or not.
        UserData::SetNewbieID(1);
        isNewbie = true;
    }
    if (TM_GameTra* tra = TM_GameTra::instance; tra && tra->m_SignUI_Prefab.empty())
        tra->m_SignUI_Prefab = kSignPrefab;
    CloseHand();
    HideSign();
    if (!isNewbie) {
        ShowTip("");
        return;
    }
    OnNext_Newbie();  // an empty table ends the lesson at once, in free play
}

void PlayTutorial::OnNext_Newbie() {
    if (!isNewbie) return;
    curNewbieID = UserData::GetNewbieID();
    if (curNewbieID > static_cast<int>(UI_Config::newbieConfig.newbies.size())) {
        End("");
        return;
    }
    curNewbieData = UI_Config::GetNewbieData(curNewbieID);
    if (!curNewbieData) {
        End("step " + std::to_string(curNewbieID) + " is missing");
        return;
    }
    if (curNewbieData->type == 3 && !ParseNewbieRange(curNewbieData->rotateRange_3)) {
        End("heading window '" + curNewbieData->rotateRange_3 + "' is not \"min/max\" in degrees");
        return;
    }
    swipeTime_ = 0;
    ShowTip(NewbieTipKey(curNewbieData->type));
}

void PlayTutorial::End(const std::string& why) {
    if (!why.empty()) {
        eng::log_error(StepName(curNewbieData) + ": " + why + "; the tutorial ends here");
        // Past the table's end, so the broken step is not retried on every frame.
        UserData::SetNewbieID(static_cast<int>(UI_Config::newbieConfig.newbies.size()) + 1);
    }
    isNewbie = false;
    curNewbieData = nullptr;
    curNewbieObj.reset();
    panel_.mouseState = panel_.selectedObj ? MouseState::Select : MouseState::Free;
    CloseHand();
    HideSign();
    ShowTip("");
    panel_.InitBoosterButtons();  // the boosters the lesson barred work again
}

void PlayTutorial::CompleteStep() {
    const int id = curNewbieData ? curNewbieData->id : curNewbieID;
    UserData::AddNewbieID(1);
    if (StatisticData::instance) StatisticData::instance->OnStatistic_Newbie(id);
    CloseHand();
    OnNext_Newbie();
}

void PlayTutorial::CloseHand() {
    if (eng::GameObject* h = panel_.m_Hand_Obj_4.get()) h->set_active(false);
    if (eng::GameObject* h = panel_.m_Hand_Obj_5.get()) h->set_active(false);
}

void PlayTutorial::SetCanvasScene(eng::GameObject* _parent, eng::vec3 _pos) {
    TM_GameTra* tra = TM_GameTra::instance;
    CS_CHECK(tra && _parent);
    if (!tra->m_CanvasScenes_Tra) tra->Init();
    eng::GameObject* sign = tra->m_CanvasScenes_Tra.get();
    if (!sign) return;
    if (sign->parent() != _parent) sign->transform().set_parent(&_parent->transform(), false);
    sign->transform().set_local_position(_pos);
    sign->transform().set_local_rotation(eng::quat(1, 0, 0, 0));
    sign->set_active(true);
}

bool PlayTutorial::IsNewbieHeadingInRange() const {
    if (!curNewbieData) return false;
    const auto range = ParseNewbieRange(curNewbieData->rotateRange_3);
    return range && IsHeadingInRange(CabinetHeading(CabinetRoot()), *range);
}

void PlayTutorial::PlaceHand(eng::GameObject* hand, eng::vec3 world) {
    eng::Camera* cam = UI_Config::MainCamera();
    if (!hand || !cam) return;
    const eng::vec3 p = cam->world_to_screen(world);
    const eng::vec3 scale = hand->transform().lossy_scale();
    hand->transform().set_position(eng::vec3(p.x, p.y, 0) - kFingerTip * eng::vec3(scale.x, scale.y, 1));
    hand->set_active(true);
}

void PlayTutorial::ShowTip(const std::string& key) {
    if (key.empty()) {
        if (eng::GameObject* t = tipObj_.get()) t->set_active(false);
        return;
    }
    if (!tipObj_) tipObj_ = UI_Config::LoadObj(kTipPrefab, panel_.game_object());
    eng::GameObject* tip = tipObj_.get();
    if (!tip) return;
    tip->set_active(true);
    for (int i = 0; i < tip->transform().child_count(); ++i) {
        eng::GameObject* c = tip->transform().child(i)->game_object();
        if (c->name() == "m_Tip_Text") SetWidgetText(c, LabelText(key));
    }
}

// ---- Per frame ----

void PlayTutorial::OnUpdate_Newbie() {
    if (!isNewbie || !curNewbieData) return;
    const NewbieData& d = *curNewbieData;
    eng::GameObject* pointHand = panel_.m_Hand_Obj_4.get();
    auto needBox = [&]() -> TM_Box* {
        TM_Box* box = NewbieBox(CabinetRoot(), d.boxID_01, panel_.boxLength);
        if (!box || d.modelIndex_01 < 0 || d.modelIndex_01 >= box->boxCapacity)
            End("box " + std::to_string(d.boxID_01) + " slot " + std::to_string(d.modelIndex_01) +
                " is not on this level");
        return isNewbie ? box : nullptr;
    };
    auto needBoard = [&]() -> TM_Board* {
        TM_Board* board = NewbieBoard(BoardRow(), d.boardID_2);
        if (!board) End("board " + std::to_string(d.boardID_2) + " is not on this level");
        return board;
    };
    auto signAtSlot = [&](TM_Box* box) {
        SetCanvasScene(box->ModelHolder() ? box->ModelHolder() : box->game_object(),
                       box->SlotLocalPosition(d.modelIndex_01) + eng::vec3(0, 0, -1.1f));
    };
    switch (d.type) {
        case 0:
        case 1: {
            TM_Box* box = needBox();
            if (!box) return;
            TM_Model* m = box->ModelAt(d.modelIndex_01);
            if (d.type == 0 && !m) return End("points at an empty slot");
            if (d.type == 1 && !panel_.selectedObj) return End("puts down a model while none is held");
            curNewbieObj = d.type == 0 ? m->game_object() : nullptr;
            PlaceHand(pointHand, SlotWorld(box, d.modelIndex_01));
            signAtSlot(box);
            break;
        }
        case 2: {
            TM_Board* board = needBoard();
            if (!board) return;
            if (!panel_.selectedObj) return End("parks a model while none is held");
            curNewbieObj = board->game_object();
            PlaceHand(pointHand, board->transform().position());
            HideSign();
            break;
        }
        case 3: {
            TM_Box* box = needBox();
            if (!box) return;
            panel_.mouseState = MouseState::NewbieRotate;
            UpdateTurnStep(box);
            signAtSlot(box);
            break;
        }
        case 4: {
            TM_Board* board = needBoard();
            if (!board) return;
            if (!board->ModelAt(0)) return End("takes from an empty board");
            curNewbieObj = board->game_object();
            PlaceHand(pointHand, board->transform().position());
            SetCanvasScene(board->game_object(), {0.2f, 2, 0});
            break;
        }
        default:
            End("unknown step kind " + std::to_string(d.type));
    }
}

// A turn step: the swipe hand sweeps the way the cabinet should go until the player turns it; while
// turning, the pointing hand marks the target slot whenever the heading is in the window, and a release
// there completes the step. A turn released outside the window leaves the step current.
void PlayTutorial::UpdateTurnStep(TM_Box* box) {
    const eng::Input& in = eng::input();
    if (in.pointer_down()) turned_ = false;
    if (in.pointer_held() && panel_.isBeginRotate) turned_ = true;
    const bool inRange = IsNewbieHeadingInRange();
    if (in.pointer_up()) {
        // Where the finger let go is where the cabinet stays: a turn released in the window completes
        // the step. A gesture a second finger cancelled is no turn.
        const bool done = turned_ && panel_.lastGesture == Gesture::TurnEnd && inRange;
        turned_ = false;
        if (done) {
            panel_.mouseState = MouseState::Newbie;
            CompleteStep();
            return;
        }
    }
    eng::GameObject* pointHand = panel_.m_Hand_Obj_4.get();
    eng::GameObject* swipeHand = panel_.m_Hand_Obj_5.get();
    if (turned_ && in.pointer_held()) {
        if (swipeHand) swipeHand->set_active(false);
        if (inRange)
            PlaceHand(pointHand, SlotWorld(box, curNewbieData->modelIndex_01));
        else if (pointHand)
            pointHand->set_active(false);
        return;
    }
    if (pointHand) pointHand->set_active(false);
    if (!swipeHand) return;
    // Dragging to the right lowers the heading; sweep toward the window's nearer side.
    const auto range = ParseNewbieRange(curNewbieData->rotateRange_3);
    float delta =
        range ? std::fmod((range->min + range->max) * 0.5f - CabinetHeading(CabinetRoot()) + 540.0f, 360.0f) -
                    180.0f
              : 0.0f;
    const float dir = delta > 0 ? -1.0f : 1.0f;
    swipeTime_ = std::fmod(swipeTime_ + eng::time().unscaled_delta, kSwipePeriod);
    const float k = swipeTime_ / kSwipePeriod;  // 0 → 1 across the sweep
    const eng::Screen& s = eng::screen();
    const float scale = swipeHand->transform().lossy_scale().x;
    const float x = s.width * 0.5f + dir * kSwipeSpan * scale * (2 * k - 1);
    // Across the screen just under the cabinet, clear of its goods.
    float y = s.height * 0.5f;
    if (eng::Camera* cam = UI_Config::MainCamera(); cam && CabinetRoot()) {
        float radius = 0, lo = 0, hi = 0;
        if (TM_Game::instance && TM_Game::instance->CabinetBounds(&radius, &lo, &hi))
            y = cam->world_to_screen(CabinetRoot()->transform().transform_point({0, lo, -radius})).y -
                kSwipeBelow * scale;
        else
            y = cam->world_to_screen(CabinetRoot()->transform().position()).y;
    }
    swipeHand->transform().set_position({x, y, 0});
    swipeHand->set_active(true);
}

// ---- Taps ----

void PlayTutorial::OnTap_Newbie(const eng::Ray& ray) {
    CS_CHECK(isNewbie && curNewbieData);  // Newbie mode outlived the lesson
    const NewbieData& d = *curNewbieData;
    auto cast = [&](const char* layer) -> eng::GameObject* {
        auto hit = eng::raycast(ray, eng::layer_mask({layer}));
        return hit ? hit->game_object : nullptr;
    };
    switch (d.type) {
        case 0: {
            eng::GameObject* hit = cast(StaticData::Model.c_str());
            TM_Model* model = FindUp<TM_Model>(hit);
            if (!model || !curNewbieObj || model->game_object() != curNewbieObj.get()) return;
            TM_Box* box = FindUp<TM_Box>(Up(model->game_object(), 2));
            TM_Model* taken = box ? box->RemoveModelFromBox(model) : nullptr;
            if (!taken) return End("its model cannot be taken");
            panel_.selectedObj = taken;
            CompleteStep();
            return;
        }
        case 1: {
            TM_Box* box = FindUp<TM_Box>(cast(StaticData::Box.c_str()));
            if (!box || box->boxID != d.boxID_01 || !panel_.selectedObj) return;
            if (!box->AddModelToBox(panel_.selectedObj.get())) {
                panel_.ShakeAtBox(box->game_object());
                return End("box " + std::to_string(d.boxID_01) + " refuses the held model");
            }
            panel_.selectedObj.reset();
            CompleteStep();
            return;
        }
        case 2: {
            TM_Board* board = FindUp<TM_Board>(cast(StaticData::Board.c_str()));
            if (!board || board->BoardID != d.boardID_2 || !panel_.selectedObj) return;
            if (!board->AddModelToBoard(panel_.selectedObj.get())) {
                panel_.ShakeAtBoard(board->game_object());
                return End("board " + std::to_string(d.boardID_2) + " refuses the held model");
            }
            panel_.selectedObj.reset();
            CompleteStep();
            return;
        }
        case 4: {
            // The parked model, or the board under it: the hand points at the board, and a tap on its
            // rim beside the model means the same.
            TM_Model* model = FindUp<TM_Model>(cast(StaticData::Model.c_str()));
            TM_Board* board = model ? FindUp<TM_Board>(Up(model->game_object(), 2))
                                    : FindUp<TM_Board>(cast(StaticData::Board.c_str()));
            if (!board || !curNewbieObj || board->game_object() != curNewbieObj.get()) return;
            if (!model) model = board->ModelAt(0);
            TM_Model* taken = model ? board->RemoveModelFromBoard(model) : nullptr;
            if (!taken) return End("its model cannot be taken");
            panel_.selectedObj = taken;
            CompleteStep();
            return;
        }
        default:
            return;  // a turn step ignores taps
    }
}
