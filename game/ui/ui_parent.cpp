/*
 * Gives panels their shared opening, closing, tap filter and widget lookup. ClosePanel starts a
 * routine that hides the object, after half a second when animated, and closing_ is true during
 * that wait. AcceptsTap reads the flag from the panel that owns the widget, after asking UIManager
 * whether an input blocker is up.
 */
#include "game/ui/ui_parent.h"

#include "engine/core/log.h"
#include "game/toolkit/easy_animation_template_method.h"
#include "game/ui/ui_manager.h"

void UIParent::OpenPanel() {
    if (m_Top_UIID != UIID::UI_None) UIManager::OpenUI(m_Top_UIID, UIID::UI_None, nullptr);
}

void UIParent::ClosePanel(bool isAnim) {
    // A panel that is not showing has nothing to hide, so neither the flag nor the routine is
    // started for it.
    if (!game_object()->active_in_hierarchy()) return;
    if (isAnim) closing_ = true;
    start_routine(IClosePanel(isAnim));
}

eng::Routine UIParent::IClosePanel(bool isAnim) {
    if (isAnim) co_await eng::wait(0.5);
    closing_ = false;
    game_object()->set_active(false);
}

bool UIParent::AcceptsTap(const eng::GameObject* widget) {
    if (UIManager::TapsBlocked()) return false;
    // The nearest UIParent decides, beginning with the widget itself; a widget outside any panel
    // is accepted.
    for (const eng::GameObject* o = widget; o; o = o->parent())
        if (const UIParent* panel = o->get_component<UIParent>()) return !panel->IsClosing();
    return true;
}

namespace {
void play(eng::GameObject* root, const char* name, bool reverse) {
    eng::GameObject* o = root->find(name);
    if (!o) return;
    if (auto* anim = o->get_component<EasyAnimationTemplateMethod>()) {
        anim->isReverse = reverse;
        anim->Play();
    }
}
}  // namespace

void UIParent::PlayStandardOpenAnim() {
    play(game_object(), "m_Panel_Obj", false);
    play(game_object(), "m_UI_Obj", false);
}

void UIParent::PlayStandardCloseAnim() {
    play(game_object(), "m_Panel_Obj", true);
    play(game_object(), "m_UI_Obj", true);
}

void UIParent::load(const nlohmann::json& fields, eng::LoadContext& ctx) {
    std::string top;
    ctx.read(fields, "topUIID", top);
    // An empty name keeps the default. The text UI_None validly asks for no companion, while any
    // other name that maps to UI_None is reported.
    if (!top.empty()) {
        m_Top_UIID = UIIDFromName(top);
        if (m_Top_UIID == UIID::UI_None && top != "UI_None")
            ctx.fail("field 'topUIID': no panel named '" + top + "'");
    }
}

eng::GameObject* UIParent::FindWidget(const std::string& name) const {
    // A path ("A/B") or a name at any depth.
    eng::GameObject* o = game_object()->find(name);
    if (!o) o = game_object()->find_deep(name);
    if (!o) ReportMissing(name);
    return o;
}

void UIParent::ReportMissing(const std::string& what) const {
    eng::log_error("panel '" + game_object()->name() + "' (Prefabs/UI/" + game_object()->name() +
                   "): missing widget " + what);
}
