/*
 * Moves a hand image with the pointer and swaps its sprite on press and release. load reads the
 * sprites and the hand's path, Init resolves that path and restores the released look, and update
 * follows the pointer while isOpenHand is set.
 */
#include "game/ui/ui_hand.h"

#include "engine/assets/template.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "game/ui/ui_main_widgets.h"

void UI_Hand::load(const nlohmann::json& fields, eng::LoadContext& ctx) {
    ctx.read(fields, "m_Hand_Sprites", m_Hand_Sprites);
    ctx.read(fields, "isOpenHand", isOpenHand);
    ctx.read(fields, "m_Hand_Obj", handPath_);
    if (m_Hand_Sprites.size() < 2) ctx.fail("m_Hand_Sprites needs a released and a pressed sprite");
}

void UI_Hand::Init() {
    if (!m_Hand_Obj) m_Hand_Obj = game_object()->find(handPath_);
    screen_widgets::SetActive(m_Hand_Obj.get(), isOpenHand);
    ShowSprite(0);
}

void UI_Hand::ShowSprite(size_t i) {
    if (i < m_Hand_Sprites.size())
        screen_widgets::SetSprite(screen_widgets::Child(m_Hand_Obj.get(), 0), m_Hand_Sprites[i]);
}

void UI_Hand::update() {
    if (!isOpenHand || !m_Hand_Obj) return;
    const eng::Input& in = eng::input();
    const eng::vec2 p = in.pointer_position();
    eng::vec3 pos = m_Hand_Obj->transform().position();
    // The hand's own z is written back, so following the pointer never changes its depth.
    m_Hand_Obj->transform().set_position({p.x, p.y, pos.z});
    if (in.pointer_down()) ShowSprite(1);
    // Tested after the press, so the released sprite wins if both are reported in one frame.
    if (in.pointer_up()) ShowSprite(0);
}
