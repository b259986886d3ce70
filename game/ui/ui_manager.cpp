#include "game/ui/ui_manager.h"

#include "engine/assets/template.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/data/static_data.h"
#include "game/data/ui_config.h"
#include "game/data/user_data.h"
#include "game/services/game_services.h"

eng::Ref<UIManager> UIManager::Instance;

void UIManager::awake() {
    Instance = this;
    for (int i = 1; i < kUIIDSlots; ++i) {
        const std::string name = UIIDName(i);
        if (name.empty()) continue;
        templates[i] = eng::Templates::exists("Prefabs/UI/" + name);
    }
    // Panels that already exist as direct children are adopted by name.
    for (int c = 0; c < transform().child_count(); ++c) {
        eng::GameObject* child = transform().child(c)->game_object();
        const UIID id = UIIDFromName(child->name());
        if (id != UIID::UI_None) Uis[static_cast<int>(id)] = child;
    }
}

void UIManager::start() {
    start_routine(StartEnterPanel());
}

eng::Routine UIManager::StartEnterPanel() {
    OpenUI(UIID::UI_Loading);
    co_await eng::until([] { return UI_Config::Instance && UI_Config::Instance->IsLoadedDone(); });
}

void UIManager::update() {
    const float reserve = BottomReserve();
    for (const auto& ui : Uis)
        if (eng::GameObject* obj = ui.get()) ReserveBottom(obj, reserve);
}

float UIManager::BottomReserve() {
    const float banner = GameServices::Current().BottomReserve();
    if (banner <= 0 || !Instance) return banner;
    // The banner sits above the home indicator (the screen's bottom safe inset): keep both free.
    const eng::Canvas* canvas = Instance->game_object()->get_component<eng::Canvas>();
    return banner + (canvas ? eng::screen().safe_insets.w / canvas->scale_factor() : 0.0f);
}

namespace {
void LayoutTree(eng::GameObject* o) {
    if (auto* rt = o->get_component<eng::RectTransform>()) rt->apply_layout();
    for (int i = 0; i < o->transform().child_count(); ++i) LayoutTree(o->transform().child(i)->game_object());
}
}  // namespace

void UIManager::ReserveBottom(eng::GameObject* panel, float reserve) {
    auto* rt = panel ? panel->get_component<eng::RectTransform>() : nullptr;
    if (!rt || rt->anchor_min() != eng::vec2(0) || rt->anchor_max() != eng::vec2(1)) return;
    const eng::vec2 size{0, -reserve};
    const eng::vec2 at{0, reserve * (1 - rt->pivot().y)};
    if (rt->size_delta() == size && rt->anchored_position() == at) return;
    rt->set_size_delta(size);
    rt->set_anchored_position(at);
    LayoutTree(panel);
}

eng::GameObject* UIManager::findUi(UIID id, eng::GameObject* parent) {
    const int i = static_cast<int>(id);
    if (i < 0 || i >= kUIIDSlots) return nullptr;
    if (!Uis[i] && templates[i]) {
        const std::string name = UIIDName(i);
        std::string error;
        eng::GameObject* obj =
            eng::Templates::instantiate("Prefabs/UI/" + name, parent ? parent : game_object(), &error);
        if (obj) {
            obj->transform().set_local_position({0, 0, 0});
            obj->set_name(name);
            Uis[i] = obj;
        } else {
            templates[i] = false;  // reported once; the slot stays empty
        }
    }
    return Uis[i].get();
}

eng::GameObject* UIManager::OpenUI(UIID id, UIID fromid, eng::GameObject* parent) {
    const int i = static_cast<int>(id);
    if (!Instance || i < 0 || i >= kUIIDSlots) return nullptr;
    eng::GameObject* obj = Instance->findUi(id, parent);
    if (!obj) return nullptr;
    SetCurUIID(id);
    UIParent* panel = obj->get_component<UIParent>();
    if (panel) {
        panel->SetUiId(id);
        panel->SetFromUiId(fromid);
    }
    obj->transform().set_as_last_sibling();
    ReserveBottom(obj, BottomReserve());  // before the panel lays out what it shows
    if (obj->active_self() && panel) panel->ClosePanel(false);
    if (panel) panel->closing_ = false;  // a close cut short by this opening is over
    obj->set_active(true);
    if (panel) panel->OpenPanel();
    return obj;
}

void UIManager::CloseUI(eng::GameObject* obj, bool isAnim) {
    if (!obj) return;
    UIParent* panel = obj->get_component<UIParent>();
    if (!panel) {
        eng::log_debug("关闭的界面的名称:" + obj->name());
        return;
    }
    // The caller's flag is passed on, so animated closes keep the panel up for its reverse animation.
    panel->ClosePanel(isAnim);
    SetCurUIID(panel->GetFromUiId() != UIID::UI_None ? panel->GetFromUiId() : UIID::UI_Main);
}

void UIManager::CloseUIByID(UIID id) {
    if (!Instance) return;
    if (eng::GameObject* obj = Instance->findUi(id, nullptr)) CloseUI(obj, false);
}

eng::GameObject* UIManager::GetUi(UIID id) {
    return Instance ? Instance->findUi(id, nullptr) : nullptr;
}

void UIManager::SetCurUIID(UIID id) {
    if (!Instance || id == UIID::UI_Top || id == UIID::UI_Prompt) return;
    Instance->curUIID = id;
}

void UIManager::BlockTapsWhile(eng::GameObject* blocker) {
    if (Instance) Instance->tapBlocker_ = blocker;
}

bool UIManager::TapsBlocked() {
    const eng::GameObject* blocker = Instance ? Instance->tapBlocker_.get() : nullptr;
    return blocker && blocker->active_in_hierarchy();
}

bool UIManager::IsRateDue(int r) {
    if (UserData::IsRate() || StaticData::isOpenRate != 1) return false;
    // Below the first rate level the prompt is never offered (the remainder rule would also pass at
    // negative multiples of the interval, which no player should see as a rate prompt).
    if (r < StaticData::firstRateLevel + 1) return false;
    return (r - StaticData::firstRateLevel - 1) % StaticData::rateLevelInterval == 0;
}

void UIManager::ShowWin() {
    eng::log_debug("ShowWin");
    if (IsRateDue(UserData::GetRecentLevel()) && OpenUI(UIID::UI_Rate, UIID::UI_None, nullptr)) return;
    // Otherwise the rank list comes first: it shows the player climbing and leads on to the win screen.
    if (OpenUI(UIID::UI_Rank, UIID::UI_None, nullptr)) return;
    // Without those panels the player still gets the win screen.
    OpenUI(UIID::UI_Win, UIID::UI_None, nullptr);
}
