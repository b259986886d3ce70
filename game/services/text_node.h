#pragma once
// Label components: the object's name is the text key, the text widget on the same object shows the text
// of that key in the current language, with every "-" shown as a line break.
//
// TextNode refreshes when the language is set (UI_Config::SetLang walks UI_Config::textnodes) and when it
// wakes, so labels of panels built after start-up show their text too. TextNode_2 refreshes every time it
// is enabled.
#include <functional>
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

// The text widget on OBJ: its current text (nullopt when OBJ has no text widget), and setting it.
std::optional<std::string> GetWidgetText(const eng::GameObject* obj);
bool SetWidgetText(eng::GameObject* obj, const std::string& text);

// Until the interface toolkit's text widget and event system are linked in, the app installs them here:
// how to read and write a text widget on an object, and which interface element lies under a screen point
// (topmost first). Without them labels have nothing to write to and GetClickUIObject finds nothing.
struct UIAccess {
    std::function<std::optional<std::string>(const eng::GameObject*)> get_text;
    std::function<bool(eng::GameObject*, const std::string&)> set_text;
    std::function<eng::GameObject*(eng::vec2)> element_under;  // screen pixels, origin bottom-left
};
void SetUIAccess(UIAccess access);

// Registers "TextNode", "TextNode_2", "CM_Music" and "AudioSource" for templates.
void RegisterServicesComponents();
