/*
 * Runs one level on screen from start to win, time-out or restart. Init builds the level through
 * TM_Game, resets the clock, the held model, the cabinet's heading and the booster buttons, and
 * then sets Playing. Each update feeds the pointer to gestures; a tap goes to OnTap, which picks
 * up or drops a model according to mouseState and selectedObj, while turn holds the heading
 * written to the cabinet. The clock counts down in fixed_update. Taps, clock and buttons all test
 * GameManager's state, so leaving Playing stops them together.
 */
#include "game/ui/ui_play.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/assets/template.h"
#include "engine/core/check.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/data/static_data.h"
#include "game/data/ui_config.h"
#include "game/data/user_data.h"
#include "game/gameplay/add_item_anim.h"
#include "game/gameplay/booster_effects.h"
#include "game/gameplay/match_fx.h"
#include "game/gameplay/tm_board.h"
#include "game/gameplay/tm_box.h"
#include "game/gameplay/tm_box_manager.h"
#include "game/gameplay/tm_game.h"
#include "game/gameplay/tm_game_tra.h"
#include "game/gameplay/tm_model.h"
#include "game/monetisation/advert_odd.h"
#include "game/services/cm_music.h"
#include "game/services/game_services.h"
#include "game/services/text_node.h"
#include "game/ui/play_header.h"
#include "game/ui/ui_buy_prop.h"
#include "game/ui/ui_manager.h"

eng::Ref<UI_Play> UI_Play::instance;

void RegisterPlayPanels() {
    eng::ComponentRegistry::add<UI_Play>("UI_Play");
}

namespace {

// The component T on obj or its nearest ancestor that has one.
template <class T>
T* FindUp(eng::GameObject* obj) {
    // The search starts at obj itself, so a hit directly on the component's own object is found
    // too. A null obj gives nullptr.
    for (; obj; obj = obj->parent())
        if (T* c = obj->get_component<T>()) return c;
    return nullptr;
}

// A descendant by name at any depth, or nullptr.
eng::GameObject* FindDeep(eng::GameObject* root, const std::string& name) {
    // Accepts a null root, which OnGame_Restart relies on when it looks inside panels that may not
    // exist. The search goes depth first and returns the first match, so a name used twice yields
    // the earlier branch.
    if (!root) return nullptr;
    for (int i = 0; i < root->transform().child_count(); ++i) {
        eng::GameObject* c = root->transform().child(i)->game_object();
        if (c->name() == name) return c;
        if (eng::GameObject* d = FindDeep(c, name)) return d;
    }
    return nullptr;
}

void SetActive(const eng::Ref<eng::GameObject>& o, bool on) {
    if (eng::GameObject* g = o.get()) g->set_active(on);
}

void PlayRefusal() {
    if (CM_Music::instance) CM_Music::instance->OnPlay_Game_MatchFail(1);
    UI_Config::PlayShakeType(StaticData::longShakeType);
}

// Null until TM_GameTra and its box root exist, so each caller tests the result before turning or
// reading the cabinet.
eng::Transform* CabinetRoot() {
    eng::GameObject* o = TM_GameTra::instance ? TM_GameTra::instance->m_Box_Tra.get() : nullptr;
    return o ? &o->transform() : nullptr;
}

}  // namespace

void UI_Play::awake() {
    // A second UI_Play removes itself before it binds or wires anything, so instance keeps
    // pointing at the first one.
    if (instance && instance != this) {
        eng::GameObject::destroy(this);
        return;
    }
    instance = this;
    BindWidgets();
    WireButtons();
}

// The buttons are wired straight to eng::Button and not through screen_widgets::OnClick, so the
// closing-panel check does not cover them; each handler tests the game state instead. The
// listeners hold a Ref rather than this, so a click after the panel is destroyed does nothing.
// Buttons absent from the template are skipped.
void UI_Play::WireButtons() {
    eng::Ref<UI_Play> self(this);
    auto wire = [&self](const eng::Ref<eng::GameObject>& obj, void (UI_Play::*handler)()) {
        eng::Button* button = obj ? obj->get_component<eng::Button>() : nullptr;
        if (!button) return;
        button->on_click.add_listener([self, handler] {
            if (UI_Play* p = self.get()) (p->*handler)();
        });
    };
    wire(m_Pause_Btn_Obj, &UI_Play::OnClick_Pause_Btn);
    wire(m_Next_Btn_Obj, &UI_Play::OnClick_Next_Btn);
    wire(m_CoolTime_Btn_Obj, &UI_Play::OnClick_CoolTime_Btn);
    wire(m_Refresh_Btn_Obj, &UI_Play::OnClick_Refresh_Btn);
    wire(m_Hint_Btn_Obj, &UI_Play::OnClick_Hint_Btn);
}

void UI_Play::BindWidgets() {
    auto bind = [this](eng::Ref<eng::GameObject>& field, const char* name) { field = FindWidget(name); };
    bind(m_Pause_Btn_Obj, "m_Pause_Btn_Obj");
    bind(m_Gold_Obj, "m_Gold_Obj");
    bind(m_GoldNum_Text, "m_GoldNum_Text");
    bind(m_Level_Obj, "m_Level_Obj");
    bind(m_LevelTime_Text, "m_LevelTime_Text");
    bind(m_CancelLevelTime_Obj, "m_CancelLevelTime_Obj");
    bind(m_CoolTime_Obj, "m_CoolTime_Obj");
    bind(m_CoolTime_Btn_Obj, "m_CoolTime_Btn_Obj");
    bind(m_CoolTimeNum_Text, "m_CoolTimeNum_Text");
    bind(m_Refresh_Btn_Obj, "m_Refresh_Btn_Obj");
    bind(m_RefreshNum_Text, "m_RefreshNum_Text");
    bind(m_Hint_Btn_Obj, "m_Hint_Btn_Obj");
    bind(m_HintNum_Text, "m_HintNum_Text");
    bind(m_Hand_Obj_4, "m_Hand_Obj_4");
    bind(m_Hand_Obj_5, "m_Hand_Obj_5");
    // FindDeep returns null quietly where FindWidget would log an error, which suits widgets that
    // a template may leave out.
    m_Next_Btn_Obj = FindDeep(game_object(), "m_Next_Btn_Obj");  // only on panels that carry it
    m_BoxesDone_Text = FindDeep(game_object(), "m_BoxesDone_Text");
}

// ---- Level start ----

void UI_Play::OpenPanel() {
    // Every open rebuilds the level, which is why OnGame_Restart only has to close and reopen the
    // panel.
    Init();
    UIParent::OpenPanel();
}

void UI_Play::Init() {
    Init(UserData::GetRecentLevel());
}

// The level is created first because the clock, the tutorial state and the cabinet's rest headings
// are all read from it. Playing comes last, once everything that state sets in motion has been
// reset.
void UI_Play::Init(int level) {
    // The identity rotation, w first. The cabinet and the stored heading are zeroed together, or
    // AdoptCabinetHeading would see them differ and take over the old angle.
    if (eng::Transform* root = CabinetRoot()) root->set_local_rotation(eng::quat(1, 0, 0, 0));
    turn.Reset(0);
    std::string label = UI_Config::GetTxt("txt_level");
    if (label.empty()) label = "Level";
    SetWidgetText(m_Level_Obj.get(), label + " " + std::to_string(level));
    if (TM_Game::instance) {
        // Handed over before OnCreateLevel, so the band is already there while the level is being
        // built.
        TM_Game::instance->viewBand = ViewBand();
        TM_Game::instance->OnCreateLevel(level);
    }
    // The length used when no layer is found below; otherwise the first live layer's box count
    // replaces it.
    boxLength = 3;
    // The new level's first layer: the old level's layers stay children until the end of the frame.
    if (eng::Transform* root = TM_Game::instance ? CabinetRoot() : nullptr) {
        for (int i = 0; i < root->child_count(); ++i) {
            eng::GameObject* layer_obj = root->child(i)->game_object();
            if (layer_obj->is_destroyed()) continue;
            if (auto* layer = layer_obj->get_component<TM_BoxManager>()) {
                boxLength = static_cast<int>(layer->m_Box_Obj_Tra.size());
                // The cabinet rests where one of the layer's boxes faces the camera.
                std::vector<float> rests;
                for (const auto& box : layer->m_Box_Obj_Tra)
                    if (const eng::GameObject* b = box.get()) {
                        // Turning the cabinet back by the box's own yaw brings that box to the
                        // front. The result is wrapped into 0 to 360: a yaw of 90 gives 270, a yaw
                        // of 0 gives 360 and so 0, and a yaw of 400 gives -40, which the next line
                        // lifts to 320.
                        const float r = std::fmod(360.0f - b->transform().local_euler_angles().y, 360.0f);
                        rests.push_back(r < 0 ? r + 360 : r);
                    }
                turn.SetRests(std::move(rests));
                break;
            }
        }
    }
    OnInit_LevelTime();
    OnEnd_CoolTime();  // a freeze never carries over into the next level
    InitBoosterButtons();
    // A model in the hand has been taken off its box or board, so it is destroyed here through its
    // own reference and not left to the level rebuild.
    if (TM_Model* held = selectedObj.get()) eng::GameObject::destroy(held->game_object());
    selectedObj.reset();
    StopRotate();
    turn.Reset(0);
    // The tally belongs to one level: OnUpdate_LevelTime takes counted time from it and IOnGameWin
    // adds the stars.
    UI_Config::stageCache.reset();
    curAddGoldNum = 0;
    OnInit_Gold();
    OnInit_HintHand();
    OnInit_Newbie();
    InitBoosterButtons();  // again: the tutorial, now known, bars some of them
    GameManager::SetState(GameState::Playing);
}

void UI_Play::OnInit_LevelTime() {
    // With the clock cancelled curLevelTime keeps its old value. OnUpdate_LevelTime makes the same
    // test, so it never counts that value down or opens the relive panel.
    if (UserData::isCancelLevelTime()) {
        SetActive(m_CancelLevelTime_Obj, true);
        SetActive(m_LevelTime_Text, false);
        return;
    }
    SetActive(m_CancelLevelTime_Obj, false);
    SetActive(m_LevelTime_Text, true);
    curLevelTime = TM_Game::instance ? static_cast<float>(TM_Game::instance->levelTime) : 0;
    SetWidgetText(m_LevelTime_Text.get(), UI_Config::GetTimeText_Hour(curLevelTime));
}

void UI_Play::OnInit_Gold() {
    SetWidgetText(m_GoldNum_Text.get(), std::to_string(curAddGoldNum));
}

bool UI_Play::IsTutorialLevel() const {
    return TM_Game::instance && TM_Game::instance->levelData && TM_Game::instance->levelData->type == 1;
}

void UI_Play::OnInit_HintHand() {
    SetActive(m_Hand_Obj_4, false);
    SetActive(m_Hand_Obj_5, false);
    // Types 0 and 10 play freely and type 1 is the tutorial. Any other type, or -1 for no level
    // data, leaves isNewbie, mouseState and the pause button as they were, so a new type needs a
    // place in one of the two branches.
    const int type =
        TM_Game::instance && TM_Game::instance->levelData ? TM_Game::instance->levelData->type : -1;
    if (type == 0 || type == 10) {
        isNewbie = false;
        mouseState = MouseState::Free;
        SetActive(m_Pause_Btn_Obj, true);
    } else if (type == 1) {
        isNewbie = true;
        mouseState = MouseState::Newbie;
        SetActive(m_Hand_Obj_4, true);
        SetActive(m_Pause_Btn_Obj, false);
    }
}

// ---- Frame and step ----

void UI_Play::update() {
    OnUpdate_Header();
    OnUpdate_Progress();
    // Must come before the gestures and before OnUpdate_Rotate. A rotation given to the cabinet by
    // other code is first adopted as the heading; if OnUpdate_Rotate ran earlier, it would
    // overwrite that rotation with the old heading.
    AdoptCabinetHeading();
    OnUpdate_GetModel();
    OnUpdate_Newbie();
    OnUpdate_Rotate();
}

void UI_Play::fixed_update() {
    OnUpdate_LevelTime();
}

void UI_Play::OnUpdate_GetModel() {
    if (GameManager::State() != GameState::Playing) {
        gestures.LetGo();  // a finger held into a pause or the win lets go
        lastGesture = Gesture::None;
        return;
    }
    // Presses and holds in Newbie mode neither turn nor pick; their release is still a tap.
    const Gesture g =
        gestures.Step(PointerFrame::From(eng::input(), eng::time().delta), TurnDegreesPerPixel(),
                      StaticData::mouseDistance, mouseState != MouseState::Newbie);
    lastGesture = g;
    // A release always ends a turn, wherever it happens, and a turn never picks or drops.
    if (g != Gesture::Tap) return;
    // A tap on an interface object is dropped here so it does not also reach a model behind it.
    // Tutorial levels skip this test, and their taps go on to the tutorial even over the
    // interface.
    if (!IsTutorialLevel() && UI_Config::Instance && UI_Config::Instance->GetClickUIObject()) return;
    OnTap();
}

void UI_Play::OnUpdate_Rotate() {
    // Runs in every game state, unlike the gesture step. The win spin depends on this, as it turns
    // the cabinet while the state is Result.
    gestures.Advance(eng::time().delta);
    if (eng::Transform* root = CabinetRoot())
        root->set_local_rotation(eng::euler_to_quat({0, turn.heading(), 0}));
}

namespace {

// The lowest and highest screen y of an interface object's rectangle; false without one.
bool ScreenSpan(const eng::GameObject* obj, float* lo, float* hi) {
    const auto* rt = obj ? obj->get_component<eng::RectTransform>() : nullptr;
    // On failure lo and hi are left untouched, so callers may use them only when this returns
    // true.
    if (!rt) return false;
    eng::vec3 c[4];
    rt->world_corners(c);
    *lo = std::min({c[0].y, c[1].y, c[2].y, c[3].y});
    *hi = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
    return true;
}

}  // namespace

// Measures the free strip between the header and the booster buttons, so TM_Game can fit its view
// into it. The strip's top is the lowest edge of any active top-anchored widget and its floor is
// the highest edge of any booster button. If either side is missing, or the two meet, the band is
// returned without its set flag.
TM_Game::ViewBand UI_Play::ViewBand() const {
    TM_Game::ViewBand band;
    const float h = static_cast<float>(eng::screen().height);
    if (h <= 0) return band;
    float lo = 0, hi = 0, top = h, floor = 0;
    bool haveTop = false, haveFloor = false;
    // The header: every widget anchored to the panel's top.
    for (int i = 0; i < transform().child_count(); ++i) {
        eng::GameObject* c = transform().child(i)->game_object();
        const auto* rt = c->get_component<eng::RectTransform>();
        if (!rt || rt->anchor_min().y < 1 || !c->active_self() || !ScreenSpan(c, &lo, &hi)) continue;
        top = std::min(top, lo);
        haveTop = true;
    }
    for (const auto& btn : {m_CoolTime_Btn_Obj, m_Refresh_Btn_Obj, m_Hint_Btn_Obj})
        if (ScreenSpan(btn.get(), &lo, &hi)) {
            floor = std::max(floor, hi);
            haveFloor = true;
        }
    if (!haveTop || !haveFloor || floor >= top) return band;
    // Pixels become a range from -1 at the bottom of the screen to 1 at the top. On a screen 1000
    // high, a header reaching down to 900 gives 0.8, and buttons reaching up to 200 give -0.6, to
    // which kRowGap is added.
    band.top = 2 * top / h - 1;
    band.floor = 2 * floor / h - 1 + kRowGap;
    band.set = true;
    return band;
}

void UI_Play::OnUpdate_Header() {
    const eng::GameObject* topBar =
        UIManager::Instance ? UIManager::Instance->Uis[static_cast<int>(UIID::UI_Top)].get() : nullptr;
    // While the top bar is up, this panel's own top-anchored widgets are hidden, since both occupy
    // the same part of the screen.
    const bool hidden = topBar && topBar->active_in_hierarchy();
    for (int i = 0; i < transform().child_count(); ++i) {
        eng::GameObject* c = transform().child(i)->game_object();
        const auto* rt = c->get_component<eng::RectTransform>();
        if (!rt || rt->anchor_min().y < 1) continue;
        auto* group = c->get_component<eng::CanvasGroup>();
        // A CanvasGroup is added only when a widget first has to be hidden. From then on its alpha
        // is written every frame, so a fade set on it by other code would not last.
        if (!group && !hidden) continue;
        if (!group) group = c->add_component<eng::CanvasGroup>();
        // The widget is made transparent and not deactivated, so ViewBand, which skips inactive
        // widgets, still measures it while the top bar is shown.
        group->alpha = hidden ? 0.0f : 1.0f;
        group->interactable = group->blocks_raycasts = !hidden;
    }
}

void UI_Play::AdoptCabinetHeading() {
    eng::Transform* root = CabinetRoot();
    if (!root) return;
    const eng::quat shown = eng::euler_to_quat({0, turn.heading(), 0});
    // For unit quaternions the dot product is the cosine of half the angle between them, and abs
    // is needed because q and -q are the same rotation. The threshold ignores differences below
    // roughly 0.16 degrees, so rounding in the conversion does not reset the turn every frame.
    if (std::abs(glm::dot(shown, root->local_rotation())) < 1 - 1e-6f)
        turn.Reset(root->local_euler_angles().y);
}

// Without cabinet data the speed is 0 and a drag turns nothing. Dividing by the canvas scale makes
// a drag feel the same at every resolution: a speed of 12 gives -10 degrees per pixel at scale 1
// and -5 at scale 2. The lower limit on the scale prevents a division by zero.
float UI_Play::TurnDegreesPerPixel() const {
    const float speed = TM_Game::instance && TM_Game::instance->cabinetData
                            ? static_cast<float>(TM_Game::instance->cabinetData->speed)
                            : 0.0f;
    const eng::Canvas* canvas = eng::canvas_of(game_object());
    const float scale = canvas ? canvas->scale_factor() : 1.0f;
    // A reference pixel turns as a pixel of the 60 Hz frame rule turned: speed x 50 / 60 degrees.
    return -speed * 50.0f / 60.0f / std::max(scale, 1e-3f);
}

void UI_Play::OnUpdate_LevelTime() {
    if (GameManager::State() != GameState::Playing) return;
    const float step = eng::time().fixed_delta;
    // A freeze spends its granted seconds instead of the level's; pauses and panels stop both.
    if (isCoolTime) {
        // The level clock stands still for every frozen step, including the one on which the
        // freeze ends; any overshoot is dropped. With 0.01 s left and a step of 0.02 s, the freeze
        // ends now and the level's time moves again on the next step.
        coolTime -= step;
        if (coolTime <= 0) OnEnd_CoolTime();
        return;
    }
    if (UserData::isCancelLevelTime()) return;
    curLevelTime -= step;
    // Reached only when the level's clock really moves, so frozen time is not taken from the
    // tally.
    UI_Config::stageCache.SubTime(step);
    if (curLevelTime <= 0) {
        // Clamped to zero so the label never shows a negative time and a relive adds its seconds
        // to exactly 0. OnGame_Relive sets Pause, which keeps the next step from opening the
        // relive panel again.
        curLevelTime = 0;
        OnGame_Relive();
    }
    SetWidgetText(m_LevelTime_Text.get(), UI_Config::GetTimeText_Hour(curLevelTime));
}

// ---- Taps ----

void UI_Play::OnTap() {
    eng::Camera* cam = UI_Config::MainCamera();
    CS_CHECK(cam);
    const eng::Ray ray = cam->screen_point_to_ray(eng::input().pointer_position());
    // With an empty hand only models and boxes are tested, as a bare board has nothing to pick up;
    // a model lying on a board is hit through its own layer. With a model in hand the board layer
    // is added, because an empty board is a place to drop it.
    if (mouseState == MouseState::Free) {
        auto hit = eng::raycast(ray, eng::layer_mask({StaticData::Model, StaticData::Box}));
        if (hit) OnTapFree(hit->game_object);
    } else if (mouseState == MouseState::Select) {
        auto hit =
            eng::raycast(ray, eng::layer_mask({StaticData::Box, StaticData::Board, StaticData::Model}));
        if (hit) OnTapSelect(hit->game_object);
    } else if (mouseState == MouseState::Newbie) {
        tutorial.OnTap_Newbie(ray);  // NewbieRotate ignores taps
    }
}

void UI_Play::OnTapFree(eng::GameObject* hit) {
    TM_Model* model = FindUp<TM_Model>(hit);
    if (!model) {  // a box: nothing is held
        selectedObj.reset();
        mouseState = MouseState::Free;
        return;
    }
    TM_Model* taken = nullptr;
    // The model's recorded owner is preferred over the object that was hit, since the owner is the
    // box or board that must give the model up. The hit object is the fallback when no owner is
    // recorded.
    eng::GameObject* owner = model->parent_Tra.get();
    if (model->modelState == ModelState::Normal) {
        if (TM_Box* box = FindUp<TM_Box>(owner ? owner : hit)) taken = box->RemoveModelFromBox(model);
    } else if (model->modelState == ModelState::OnBoard) {
        if (TM_Board* board = FindUp<TM_Board>(owner ? owner : hit))
            taken = board->RemoveModelFromBoard(model);
    }
    // Null when the model is in another state, no container was found, or the container would not
    // release it. The hand then stays empty and mouseState stays Free.
    if (!taken) return;
    selectedObj = taken;
    mouseState = MouseState::Select;
}

void UI_Play::OnTapSelect(eng::GameObject* hit) {
    if (!selectedObj) {  // the held model is gone (a rebuilt level): back to free play
        mouseState = MouseState::Free;
        return;
    }
    // A tap on a model counts as a tap on the box or board that holds it, so the player need not
    // hit a gap between goods. A model without an owner is ignored, and the held one stays in
    // hand.
    if (TM_Model* model = FindUp<TM_Model>(hit)) {
        eng::GameObject* owner = model->parent_Tra.get();
        if (!owner) return;
        if (TM_Box* box = owner->get_component<TM_Box>())
            DropOnBox(box);
        else if (TM_Board* board = owner->get_component<TM_Board>())
            DropOnBoard(board);
        return;
    }
    if (TM_Box* box = FindUp<TM_Box>(hit))
        DropOnBox(box);
    else if (TM_Board* board = FindUp<TM_Board>(hit))
        DropOnBoard(board);
}

void UI_Play::DropOnBox(TM_Box* box) {
    // A refusal returns before the hand is cleared: selectedObj and mouseState stay as they are,
    // and the next tap can try another place.
    if (!box->AddModelToBox(selectedObj.get())) {
        ShakeAtBox(box->game_object());
        return;
    }
    // The add may have run the win test already; the hand is empty either way.
    mouseState = MouseState::Free;
    selectedObj.reset();
}

void UI_Play::DropOnBoard(TM_Board* board) {
    // Follows the same rule as DropOnBox: only an accepted model leaves the hand.
    if (!board->AddModelToBoard(selectedObj.get())) {
        ShakeAtBoard(board->game_object());
        return;
    }
    mouseState = MouseState::Free;
    selectedObj.reset();
}

void UI_Play::ShakeAtBox(eng::GameObject* _boxTra) {
    PlayRefusal();
    TM_Box* box = _boxTra ? _boxTra->get_component<TM_Box>() : nullptr;
    if (!box) return;
    // Walks every slot up to the capacity, and empty slots return null and are skipped. The
    // refusal sound and vibration have already played even if there is no box to shake.
    for (int s = 0; s < box->boxCapacity; ++s)
        if (TM_Model* m = box->ModelAt(s)) m->OnShake();
}

void UI_Play::ShakeAtBoard(eng::GameObject* _boardTra) {
    PlayRefusal();
    TM_Board* board = _boardTra ? _boardTra->get_component<TM_Board>() : nullptr;
    if (!board) return;
    if (TM_Model* m = board->ModelAt(0)) m->OnShake();
}

// ---- Win, time-out, relive ----

void UI_Play::IsGameWin() {
    // The Result state marks a win already counted, so a further call during the win turn does not
    // pay twice.
    if (GameManager::State() == GameState::Result) return;
    if (!TM_Game::instance || !TM_Game::instance->IsAllComplete()) return;
    WinNow();
}

// Both buttons act only during play: a press during the win turn or under the relive panel would
// otherwise pause a finished level or count its win twice.
void UI_Play::OnClick_Next_Btn() {
    if (GameManager::State() != GameState::Playing) return;
    WinNow();
}

void UI_Play::WinNow() {
    // Set before anything is paid, because this is what IsGameWin and the Next button test to keep
    // a win from counting again. It also stops taps and the clock.
    GameManager::SetState(GameState::Result);
    UserData::AddPower(StaticData::passLevelAddPower);
    // The level number moves on before the win turn plays, so code that calls GetRecentLevel from
    // here on gets the next level and not the one just won.
    UserData::SetRecentLevel(UserData::SaturatedAdd(UserData::GetRecentLevel(), 1));
    curLevelTime = 0;
    SetWidgetText(m_LevelTime_Text.get(), UI_Config::GetTimeText_Minute(0));
    start_routine(IOnGameWin());
}

void UI_Play::OnUpdate_Progress() {
    int done = 0, all = 0;
    // CountBoxes is told whether a model is in the hand. When it returns false the label keeps its
    // last text.
    if (m_BoxesDone_Text && play_header::CountBoxes(static_cast<bool>(selectedObj), &done, &all))
        SetWidgetText(m_BoxesDone_Text.get(), play_header::BoxesText(done, all));
    const float levelTime = TM_Game::instance ? static_cast<float>(TM_Game::instance->levelTime) : 0.0f;
    const bool won = GameManager::State() == GameState::Result;
    play_header::ApplyTimerLook(m_LevelTime_Text.get(),
                                play_header::LookOf(curLevelTime, levelTime, isCoolTime, won), curLevelTime);
}

// Plays the win turn and then banks the level's coins. curAddGoldNum is read only after both
// waits, so coins still flying when the level was won are counted if they land in time. The credit
// also depends on this routine reaching its end: cutting it short would lose the gold.
eng::Routine UI_Play::IOnGameWin() {
    if (TM_Game* g = TM_Game::instance)
        for (int k = 0; k < static_cast<int>(g->boxList.size()); ++k)
            if (TM_Box* box = g->BoxAt(k);
                box && box->isComplete && box->game_object()->active_in_hierarchy())
                box->OnAnim_Wave();
    // Spin only starts the turn; OnUpdate_Rotate moves it each frame until the StopRotate after
    // the wait.
    gestures.Spin(StaticData::winRotateSpeed);
    match_fx::WinConfetti();
    co_await eng::wait(StaticData::winRotateTime);
    StopRotate();
    co_await eng::wait(0.2);
    // A won level earns one star per match coin collected, on top of any star fly-in's.
    UI_Config::stageCache.star += curAddGoldNum;
    // Banked by the one road every reward takes (the top bar is not shown here, so straight to the store).
    GameServices::Current().Credit(RewardKind::Gold, curAddGoldNum);
    // Shown after the star tally and the credit are complete, and before this panel closes.
    UIManager::ShowWin();
    UIManager::CloseUIByID(UIID::UI_Play);
}

void UI_Play::OnGame_Relive() {
    StopRotate();
    UIManager::OpenUI(UIID::UI_Relive);
    if (CM_Music::instance) CM_Music::instance->OnPlay_Game_Fail(1);
    // Pause holds the clock at zero until IOnRelive has added time and sets Playing again.
    GameManager::SetState(GameState::Pause);
}

void UI_Play::OnRelive() {
    start_routine(IOnRelive());
}

eng::Routine UI_Play::IOnRelive() {
    StopRotate();
    if (TM_Game* g = TM_Game::instance; g && !g->m_SubAddLevelTimeAnim_Prefab.empty())
        if (eng::GameObject* icon = UI_Config::LoadObj(g->m_SubAddLevelTimeAnim_Prefab, game_object()))
            if (auto* anim = icon->get_component<AddItem_Anim>()) {
                const eng::vec3 to =
                    m_LevelTime_Text ? m_LevelTime_Text->transform().position() : transform().position();
                // The icon is only for show, which is why its callback is null. The time is added
                // by this routine after a fixed half second, whether or not the icon could be
                // loaded.
                anim->OnAnimInit(transform().position(), to, game_object(), -1, 0, nullptr, 0);
            }
    co_await eng::wait(0.5);
    if (curLevelTime < 0) curLevelTime = 0;
    curLevelTime += static_cast<float>(StaticData::reliveAddGameTime);
    GameManager::SetState(GameState::Playing);
}

// ---- Buttons and restart ----

void UI_Play::OnClick_Pause_Btn() {
    if (GameManager::State() != GameState::Playing) return;
    GameManager::SetState(GameState::Pause);
    UIManager::OpenUI(UIID::UI_Pause);
    // Showing the top bar makes OnUpdate_Header hide this panel's header. UI_Pause::OnClose closes
    // both panels again.
    UIManager::OpenUI(UIID::UI_Top);
}

// Spends nothing itself: UI_Pause charges the power before calling this, and another caller would
// have to do the same. The icon flies between widgets of two other panels, and this panel's own
// position stands in for either one that cannot be found.
void UI_Play::OnGame_Restart() {
    StopRotate();
    UIManager::CloseUIByID(UIID::UI_Top);
    if (TM_Game* g = TM_Game::instance; g && !g->m_SubPowerAnim_Prefab.empty()) {
        eng::GameObject* from = FindDeep(UIManager::GetUi(UIID::UI_Top), "m_Power_Obj");
        eng::GameObject* to = FindDeep(UIManager::GetUi(UIID::UI_Main), "m_StartGame_Btn_Obj");
        if (eng::GameObject* icon = UI_Config::LoadObj(g->m_SubPowerAnim_Prefab, game_object()))
            if (auto* anim = icon->get_component<AddItem_Anim>())
                anim->OnAnimInit(from ? from->transform().position() : transform().position(),
                                 to ? to->transform().position() : transform().position(), game_object(), -1,
                                 0, nullptr, 0);
    }
    // Closing and reopening runs OpenPanel and so Init, which rebuilds the recent level, refills
    // the clock and sets Playing.
    UIManager::CloseUIByID(UIID::UI_Play);
    UIManager::OpenUI(UIID::UI_Play);
}

// ---- Gold ----

void UI_Play::OnAddGold() {
    curAddGoldNum += StaticData::play_AddStar;
    OnInit_Gold();
}

void UI_Play::OnAddGoldAnim(eng::vec3 screenStart) {
    TM_Game* g = TM_Game::instance;
    // The coin is counted once on every path: at once when there is no usable art, otherwise when
    // the icon arrives.
    if (!g || g->m_AddGoldAnim_Prefab.empty()) {
        OnAddGold();  // no coin art: the coin still counts
        return;
    }
    eng::GameObject* icon = UI_Config::LoadObj(g->m_AddGoldAnim_Prefab, game_object());
    auto* anim = icon ? icon->get_component<AddItem_Anim>() : nullptr;
    if (!anim) {
        // An icon without the animation component would never move or remove itself, so it is
        // destroyed before the coin is counted directly.
        if (icon) eng::GameObject::destroy(icon);
        OnAddGold();
        return;
    }
    eng::GameObject* gold = m_Gold_Obj.get();
    // The coin flies to the gold widget's second child when there is one, otherwise to the widget
    // itself, and to the panel's position if the widget is missing.
    eng::GameObject* coin =
        gold && gold->transform().child_count() > 1 ? gold->transform().child(1)->game_object() : gold;
    const eng::vec3 end = coin ? coin->transform().position() : transform().position();
    eng::Ref<UI_Play> self(this);
    anim->OnAnimInit(
        screenStart, end, game_object(), -1, 0,
        [self] {
            // The Ref guards against an icon that arrives after the panel has been destroyed; that
            // coin is then dropped.
            if (UI_Play* p = self.get()) p->OnAddGold();
        },
        AdvertOdd::AD_CreateStar);
}

// ---- Booster buttons ----

// A booster barred by the tutorial keeps its face and count but is not interactable, which dims it.
void UI_Play::InitBoosterButton(eng::GameObject* btn, eng::GameObject* numText, int kind, int unlockLevel,
                                int owned) {
    // The template must give the button two children in this order: the locked cover, then the
    // face. With fewer the button is left as it is.
    if (!btn || btn->transform().child_count() < 2) return;
    eng::GameObject* cover = btn->transform().child(0)->game_object();
    eng::GameObject* face = btn->transform().child(1)->game_object();
    // The unlock level itself is open: with an unlock level of 5, the booster is locked at level 4
    // and usable at level 5. The recent level is read here, so the buttons must be set up again
    // whenever it changes.
    const bool locked = UserData::GetRecentLevel() < unlockLevel;
    cover->set_active(locked);
    face->set_active(!locked);
    if (auto* button = btn->get_component<eng::Button>())
        button->interactable = !locked && !BarredByTutorial(kind);
    if (locked) {
        std::string words = UI_Config::GetTxt("txt_prop_locked");
        if (words.empty()) words = "LVL";  // no language file loaded
        if (cover->transform().child_count() > 0)
            SetWidgetText(cover->transform().child(0)->game_object(),
                          words + " " + std::to_string(unlockLevel));
        return;
    }
    SetWidgetText(numText, std::to_string(owned));
    // With none left the "+" buy badge takes the count's corner.
    if (numText) numText->set_active(owned > 0);
    // An unlocked button with none owned stays interactable, because a tap on it then leads to the
    // buy panel through OpenBuyProp.
    if (face->transform().child_count() > 1)
        face->transform().child(1)->game_object()->set_active(owned <= 0);
}

void UI_Play::OnInit_CoolTime_Btn() {
    InitBoosterButton(m_CoolTime_Btn_Obj.get(), m_CoolTimeNum_Text.get(), boosters::kCoolTime,
                      StaticData::unlockLevel_CoolTime, UserData::GetCoolTimeNum());
}

void UI_Play::OnInit_Refresh_Btn() {
    InitBoosterButton(m_Refresh_Btn_Obj.get(), m_RefreshNum_Text.get(), boosters::kRefresh,
                      StaticData::unlockLevel_Refresh, UserData::GetRefreshNum());
}

void UI_Play::OnInit_Hint_Btn() {
    InitBoosterButton(m_Hint_Btn_Obj.get(), m_HintNum_Text.get(), boosters::kHint,
                      StaticData::unlockLevel_Hint, UserData::GetHintNum());
}

void UI_Play::InitBoosterButtons() {
    OnInit_CoolTime_Btn();
    OnInit_Hint_Btn();
    OnInit_Refresh_Btn();
}

bool UI_Play::BarredByTutorial(int kind) const {
    return isNewbie && !boosters::UsableInTutorial(kind);
}

// Frozen: the indicator beside the timer, and the timer's digits turn icy blue.
constexpr eng::vec4 kFrozenTimeColor{0.55f, 0.85f, 1.0f, 1.0f};

void UI_Play::OnShow_CoolTime() {
    if (!isCoolTime) return;  // the fly-in arrived after the freeze ran out (or the level ended)
    SetActive(m_CoolTime_Obj, true);
    if (auto* t = m_LevelTime_Text ? m_LevelTime_Text->get_component<eng::Text>() : nullptr)
        t->color = kFrozenTimeColor;
}

// Serves both as the natural end of a freeze and as the reset for a new level, so it must work
// when no freeze is running.
void UI_Play::OnEnd_CoolTime() {
    isCoolTime = false;
    coolTime = 0;
    SetActive(m_CoolTime_Obj, false);
    if (auto* t = m_LevelTime_Text ? m_LevelTime_Text->get_component<eng::Text>() : nullptr)
        t->color = eng::vec4(1);
}

bool UI_Play::CanUseBooster(int kind) const {
    BoosterInfo b;  // a locked or barred button is disabled, but a direct call must not use it either
    return GameManager::State() == GameState::Playing && boosters::Find(kind, b) &&
           UserData::GetRecentLevel() >= b.unlockLevel && !BarredByTutorial(kind);
}

bool UI_Play::OpenBuyProp(int kind) {
    BoosterInfo b;
    // The result tells the caller whether the tap has been used up. False means there is stock to
    // spend, or the kind is unknown; true means none are left, and the caller must stop even if
    // the panel could not be opened.
    if (!boosters::Find(kind, b) || b.GetNum() > 0) return false;
    if (!eng::ComponentRegistry::has("UI_BuyProp")) RegisterBoosterPanels();  // start-up may not have
    if (eng::GameObject* obj = UIManager::OpenUI(UIID::UI_BuyProp))
        if (auto* panel = obj->get_component<UI_BuyProp>()) panel->Init(kind, nullptr);
    return true;
}

void UI_Play::OnClick_CoolTime_Btn() {
    if (!CanUseBooster(boosters::kCoolTime) || OpenBuyProp(boosters::kCoolTime)) return;
    if (!boosters::Take(boosters::kCoolTime)) return;
    // The freeze starts on the tap, not when the icon lands; the icon's arrival only shows the
    // indicator.
    isCoolTime = true;
    // Added and not assigned, so a second freeze extends the first: if one gave 30 s and 12 s were
    // left, the total would be 42 s.
    coolTime += static_cast<float>(StaticData::coolTime);
    OnInit_CoolTime_Btn();
    eng::Ref<UI_Play> self(this);
    auto arrived = [self] {
        if (UI_Play* p = self.get()) p->OnShow_CoolTime();
    };
    TM_Game* g = TM_Game::instance;
    eng::GameObject* icon = g && !g->m_SubCoolTimeAnim_Prefab.empty()
                                ? UI_Config::LoadObj(g->m_SubCoolTimeAnim_Prefab, game_object())
                                : nullptr;
    auto* anim = icon ? icon->get_component<AddItem_Anim>() : nullptr;
    if (!anim) {  // no fly-in art: the indicator shows at once
        if (icon) eng::GameObject::destroy(icon);
        OnShow_CoolTime();
        return;
    }
    icon->transform().set_position(transform().position());
    const eng::vec3 to = m_CoolTime_Obj ? m_CoolTime_Obj->transform().position() : transform().position();
    anim->OnAnimInit(transform().position(), to, game_object(), -1, 0, arrived, 0);
}

void UI_Play::OnClick_Refresh_Btn() {
    if (!CanUseBooster(boosters::kRefresh) || OpenBuyProp(boosters::kRefresh)) return;
    TM_Game* g = TM_Game::instance;
    // The shuffle is tried before the booster is spent, because it can fail. The order must stay
    // this way for a refusal to cost nothing.
    if (!g || !boosters::Refresh(*g, eng::random())) {
        PlayRefusal();  // nothing to shuffle: the booster is kept
        return;
    }
    // The result needs no test here: OpenBuyProp has already returned false, which for a known
    // kind means at least one is owned.
    boosters::Take(boosters::kRefresh);
    OnInit_Refresh_Btn();
}

void UI_Play::OnClick_Hint_Btn() {
    if (!CanUseBooster(boosters::kHint) || OpenBuyProp(boosters::kHint)) return;
    TM_Game* g = TM_Game::instance;
    // The held model is passed along because it is in no box or board and a search of those alone
    // would miss it.
    const std::vector<TM_Model*> shown =
        g ? boosters::FindHintModels(*g, selectedObj.get()) : std::vector<TM_Model*>{};
    if (shown.empty()) {
        PlayRefusal();  // no three of a kind left to show: the booster is kept
        return;
    }
    boosters::Take(boosters::kHint);
    OnInit_Hint_Btn();
    // Hinted goods in boxes facing away: the cabinet turns to show the most of them.
    // The press on the button is this panel's gesture too: it ends here, so the finger cannot stop or
    // drag the turn.
    const float from = turn.pressed() ? turn.heading() : turn.rest();
    // Picks the new heading from the rests gathered in Init. It starts from the actual heading
    // while a finger is down, and otherwise from the heading where the cabinet rests. A result
    // equal to the start means no turn is needed.
    const float to = boosters::HintHeading(shown, from, turn.rests());
    if (to != from) {
        if (turn.pressed()) turn.Stop();
        turn.TurnTo(to);
    }
    // The glow runs on after this handler returns and the local list is gone, so the routine is
    // given a list of its own.
    start_routine(boosters::IHintGlow({shown.begin(), shown.end()}, boosters::kHintGlowSeconds));
}
