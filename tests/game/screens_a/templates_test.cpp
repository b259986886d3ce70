// The shipped templates of the main screen and the small panels: each builds with every widget its
// panel binds, and every label key it shows has a text in all twelve languages.
#include "screens_fixture.h"

#include <functional>

#include "engine/core/log.h"

namespace {

class ScreensTemplatesTest : public ScreensTest {};

void collect_keys(const eng::GameObject* o, std::vector<std::string>& out) {
    if (o->get_component<TextNode>() || o->get_component<TextNode_2>()) out.push_back(o->name());
    for (int i = 0; i < o->transform().child_count(); ++i)
        collect_keys(o->transform().child(i)->game_object(), out);
}

TEST_F(ScreensTemplatesTest, PanelsBuildAndTheirLabelsAreTranslated) {
    manager->set_enabled(false);
    const UIID ids[] = {UIID::UI_Main,    UIID::UI_Loading, UIID::UI_Pause,
                        UIID::UI_Setting, UIID::UI_Prompt,  UIID::UI_NoviceGuide};
    std::vector<std::string> errors;
    eng::LogSink previous = eng::set_log_sink([&](eng::LogLevel level, std::string_view line) {
        if (level == eng::LogLevel::Error) errors.emplace_back(line);
    });
    std::vector<std::string> keys;
    for (UIID id : ids) {
        eng::GameObject* o = UIManager::OpenUI(id);
        ASSERT_NE(o, nullptr) << UIIDName(id);
        collect_keys(o, keys);
        UIManager::CloseUIByID(id);
    }
    eng::set_log_sink(previous);
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_GE(keys.size(), 15u);
    for (int lang = 0; lang < UI_Config::LangCount; ++lang) {
        UI_Config::SetLang(lang);
        for (const auto& k : keys)
            EXPECT_FALSE(UI_Config::GetTxt(k).empty()) << k << " in " << UI_Config::LangName(lang);
    }
}

}  // namespace
