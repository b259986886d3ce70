#pragma once
// Label components: the object's name is the text key, the text widget on the same object shows the text
// of that key in the current language, with every "-" shown as a line break.
//
// TextNode refreshes when the language is set (UI_Config::SetLang walks UI_Config::textnodes) and when it
// wakes, so labels of panels built after start-up show their text too. TextNode_2 refreshes every time it
// is enabled.
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "game/data/ui_config.h"

class TextNode : public LangLabel {
public:
    TextNode();            // joins UI_Config::textnodes, active or not
    ~TextNode() override;  // leaves it

    // Sets the widget's text to GetTxt(object name) with "-" as line breaks, when the widget has a text.
    void UpdateText() override;

protected:
    void awake() override;
};

class TextNode_2 : public eng::Component {
protected:
    void on_enable() override;
};

// The text shown for KEY: its value in the current language with every "-" turned into "\n".
std::string LabelText(const std::string& key);

// The text widget (eng::Text) on OBJ: its current text (nullopt when OBJ has none), and setting it
// (false when it has none).
std::optional<std::string> GetWidgetText(const eng::GameObject* obj);
bool SetWidgetText(eng::GameObject* obj, const std::string& text);

// Registers "TextNode", "TextNode_2", "CM_Music" and "AudioSource" for templates.
void RegisterServicesComponents();
