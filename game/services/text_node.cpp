#include "game/services/text_node.h"

#include <algorithm>

#include "engine/assets/template.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "game/data/ui_config.h"
#include "game/services/cm_music.h"

std::string LabelText(const std::string& key) {
    std::string text = UI_Config::GetTxt(key);
    std::replace(text.begin(), text.end(), '-', '\n');
    return text;
}

TextNode::TextNode() {
    UI_Config::textnodes.push_back(this);
}

TextNode::~TextNode() {
    auto& list = UI_Config::textnodes;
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

// Until the interface toolkit's text widget is in, labels have no widget to write to.
std::optional<std::string> GetWidgetText(const eng::GameObject*) {
    return std::nullopt;
}

bool SetWidgetText(eng::GameObject*, const std::string&) {
    return false;
}

void RegisterServicesComponents() {
    eng::ComponentRegistry::add<TextNode>("TextNode");
    eng::ComponentRegistry::add<TextNode_2>("TextNode_2");
    eng::ComponentRegistry::add<CM_Music>("CM_Music");
    if (!eng::ComponentRegistry::has("AudioSource"))
        eng::ComponentRegistry::add<eng::AudioSource>("AudioSource");
}
