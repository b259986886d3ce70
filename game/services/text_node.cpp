/*
 * Shows each labelled object's text by using the object's own name as the lookup key. TextNode
 * puts itself in the shared UI_Config::textnodes list for its whole lifetime so a language change
 * can reach it, while TextNode_2 relies on being enabled again. Both write through the
 * null-tolerant widget helpers below.
 */
#include "game/services/text_node.h"

#include <algorithm>

#include "engine/assets/template.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/ui/event_system.h"
#include "engine/ui/label.h"
#include "game/data/ui_config.h"
#include "game/services/cm_music.h"

std::string LabelText(const std::string& key) {
    // Works on a copy, so the stored text keeps its dashes. Every dash becomes a break: "A-B"
    // shows as two lines, and no label can display a hyphen.
    std::string text = UI_Config::GetTxt(key);
    std::replace(text.begin(), text.end(), '-', '\n');
    return text;
}

TextNode::TextNode() {
    UI_Config::textnodes.push_back(this);
}

TextNode::~TextNode() {
    auto& list = UI_Config::textnodes;
    // The list holds bare pointers, so a destroyed node left in it would dangle at the next walk.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void TextNode::awake() {
    UpdateText();
}

void TextNode::UpdateText() {
    eng::GameObject* obj = game_object();
    if (!obj || !GetWidgetText(obj)) return;
    SetWidgetText(obj, LabelText(obj->name()));
}

void TextNode_2::on_enable() {
    if (eng::GameObject* obj = game_object()) SetWidgetText(obj, LabelText(obj->name()));
}

std::optional<std::string> GetWidgetText(const eng::GameObject* obj) {
    const eng::Text* t = obj ? obj->get_component<eng::Text>() : nullptr;
    return t ? std::optional<std::string>(t->text()) : std::nullopt;
}

bool SetWidgetText(eng::GameObject* obj, const std::string& text) {
    eng::Text* t = obj ? obj->get_component<eng::Text>() : nullptr;
    if (t) t->set_text(text);
    return t != nullptr;
}

eng::GameObject* UI_Config::GetClickUIObject() const {
    const eng::Input& in = eng::input();
    // With no touch down, the query is made at (0, 0), not at the last pointer position.
    const eng::vec2 at = in.touch_count() > 0 ? in.pointer_position() : eng::vec2(0);
    return eng::event_system().element_under(at);
}

void RegisterServicesComponents() {
    eng::ComponentRegistry::add<TextNode>("TextNode");
    eng::ComponentRegistry::add<TextNode_2>("TextNode_2");
    eng::ComponentRegistry::add<CM_Music>("CM_Music");
    // Added only when the name is still free, since it may already be registered.
    if (!eng::ComponentRegistry::has("AudioSource"))
        eng::ComponentRegistry::add<eng::AudioSource>("AudioSource");
}
