/*
 * Checks the interface texts on their whole way from a language file to a label. Small inputs go
 * straight to the parser, and the shipped files are read with that same parser and compared with
 * the English one. The later tests go through SetLang, which stores the choice and loads the file
 * into the table that GetTxt and the labels read. They call makeConfig() first, because that table
 * lives in the config object. Loading adds to the table and doesn't replace it, so texts survive a
 * file that is empty or not found.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/services/text_node.h"
#include "services_fixture.h"
#include "tests/common/shipped_assets.h"
#include "tests/game/common/fake_services.h"

namespace {

using Table = std::map<std::string, std::string>;

TEST(LangFile, LinesSplitAtTheFirstEqualsAndKeepEverythingElse) {
    struct Case {
        const char* name;
        const char* text;
        Table expected;
        // Line numbers counted from 1. An empty line counts as skipped too, so
        // \"a=1\\nbroken\\n\\nb=2\\n\" gives 2 and 3; the line end after b=2 starts no further
        // line.
        std::vector<int> skipped;
    };
    // The byte order mark stands in a literal of its own because a hex escape takes in each hex
    // digit that follows: joined to \"a=1\", the last escape would swallow the a.
    const Case cases[] = {
        {"further = belong to the value", "btn_ok=OK=Yes\n", {{"btn_ok", "OK=Yes"}}, {}},
        {"nothing trimmed but a CRLF line end", " key = v \r\n", {{" key ", " v "}}, {}},
        {"a byte order mark is no part of the key",
         "\xef\xbb\xbf"
         "a=1\r\nb=2",
         {{"a", "1"}, {"b", "2"}},
         {}},
        {"later line wins", "a=1\nb=2\na=3", {{"a", "3"}, {"b", "2"}}, {}},
        {"empty key and value", "=x\ny=\n", {{"", "x"}, {"y", ""}}, {}},
        {"line without = is skipped", "a=1\nbroken\n\nb=2\n", {{"a", "1"}, {"b", "2"}}, {2, 3}},
        {"empty text", "", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new table for each case, since parsing only adds and would carry over the keys of the
        // case before.
        Table t;
        EXPECT_EQ(UI_Config::ParseLangText(c.text, t), c.skipped);
        EXPECT_EQ(t, c.expected);
    }
}

TEST(LangFile, LoadingAddsToTheTableWithoutEmptyingIt) {
    Table t{{"old", "kept"}, {"a", "before"}};
    // A key found in the text is overwritten, and one that is absent from it keeps its value.
    UI_Config::ParseLangText("a=after\n", t);
    EXPECT_EQ(t, (Table{{"old", "kept"}, {"a", "after"}}));
}

TEST(LangFile, DeviceLanguagesReachTheirFiles) {
    struct Case {
        const char* device;
        const char* file;
    };
    // Codes without a match fall back to English, and the Traditional Chinese ones do so as well,
    // although a file for that language is shipped.
    const Case cases[] = {
        {"de_DE.UTF-8", "German"},         {"zh_CN", "Chinese"},
        {"zh_TW.UTF-8", "English"},        {"zh_HK", "English"},
        {"ko_KR.UTF-8", "English"},        {"ar_EG", "Arabic"},
        {"ChineseTraditional", "English"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        // Compares the characters, as LangName returns a C string and EXPECT_EQ would compare
        // pointers.
        EXPECT_STREQ(UI_Config::LangName(UI_Config::ChooseLang(c.device)), c.file);
    }
    // Both indexes lie outside the list of languages. The answer is null, so check it before
    // building a std::string from it.
    EXPECT_EQ(UI_Config::LangName(12), nullptr);
    EXPECT_EQ(UI_Config::LangName(-1), nullptr);
}

// Reads a shipped file without the config object. The parser also reports empty lines, so a blank
// line in a shipped file fails here. A file that can't be opened gives an empty table and no
// failure, which callers have to catch themselves.
Table read_language(const std::string& name) {
    // Binary mode leaves the line ends to the parser, so they are treated alike on each platform.
    std::ifstream in(test_support::ShippedAssets() / "Language" / (name + ".txt"), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    Table t;
    EXPECT_TRUE(UI_Config::ParseLangText(ss.str(), t).empty()) << name << " has a line without \"=\"";
    return t;
}

TEST(ShippedLanguages, EveryFileHasEveryEnglishKeyTranslated) {
    const Table english = read_language("English");
    // With an empty English table the loops below would have nothing to compare and would pass.
    ASSERT_FALSE(english.empty());
    for (const char* key : {"txt_unit_hour", "txt_prompt_info_0", "txt_loading_info_0", "txt_loading_info_5"})
        EXPECT_TRUE(english.count(key)) << key;
    for (int lang = 0; lang < UI_Config::LangCount; ++lang) {
        const std::string name = UI_Config::LangName(lang);
        SCOPED_TRACE(name);
        const Table t = read_language(name);
        int same = 0;
        for (const auto& [key, value] : english) {
            auto it = t.find(key);
            // Fatal, because the iterator is dereferenced next.
            ASSERT_NE(it, t.end()) << "missing " << key;
            EXPECT_FALSE(it->second.empty()) << key;
            EXPECT_EQ(it->second.find('\r'), std::string::npos) << key;
            same += it->second == value;
        }
        // The reverse check: together with the loop above, it makes both files hold the same set
        // of keys.
        for (const auto& [key, value] : t) EXPECT_TRUE(english.count(key)) << "extra " << key;
        // A copy of the English file would pass the key check; a translation differs almost everywhere.
        if (name != "English") {
            // Some texts may rightly be the same in both languages. With 200 keys the limit is 50,
            // so up to 49 equal texts pass.
            EXPECT_LT(same, static_cast<int>(english.size()) / 4);
        }
    }
}

// Labels turn every "-" into a line break, so a "-" between two letters splits a word across two lines
// ("pegá-lo" shows as "pegá" over "lo"). The shipped texts mean no such break anywhere.
TEST(ShippedLanguages, NoLabelBreaksAWord) {
    // The parameter is unsigned so that UTF-8 bytes arrive as 128 to 255. As a negative char they
    // would fail the second test and be outside the range std::isalnum accepts.
    auto isLetter = [](unsigned char c) { return std::isalnum(c) || c >= 0x80; };  // bytes of UTF-8 letters
    for (int lang = 0; lang < UI_Config::LangCount; ++lang) {
        const std::string name = UI_Config::LangName(lang);
        // The index starts at 1 and stops before the last byte, so both neighbours exist. Writing
        // i + 1 < size() also copes with an empty text, where size() - 1 would wrap around. A
        // hyphen with spaces around it passes.
        for (const auto& [key, value] : read_language(name))
            for (size_t i = 1; i + 1 < value.size(); ++i)
                if (value[i] == '-' && isLetter(value[i - 1]) && isLetter(value[i + 1]))
                    ADD_FAILURE() << name << " " << key << ": \"" << value << "\" breaks a word at \"-\"";
    }
}

// The loading tips are the game's own advice, so each must hold under its rules: one star per match coin
// (time does not change the stars), while the ranking score rises one point for every second saved.
TEST(ShippedLanguages, LoadingTipsStateTheRulesTheGameKeeps) {
    // The position in this list is the number at the end of the key, so the order matters.
    const char* tips[] = {
        "Three of a kind complete a box.",
        "Drag to turn the cabinet.",
        "Park goods on the boards when you need space.",
        "Freeze stops the timer for a while.",
        "Stuck? A hint shows you a match.",
        "Win levels to fill the star chest.",
        "Energy refills over time.",
        "Finish faster to score more in the ranking.",
    };
    // The same first argument with half the time must score higher, which is what the last tip
    // promises.
    EXPECT_GT(UI_Config::GetPlayerAddScore(3, 40), UI_Config::GetPlayerAddScore(3, 80));
    const Table english = read_language("English");
    const int count = static_cast<int>(std::size(tips));
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(english.at("txt_loading_info_" + std::to_string(i)), tips[i]) << "tip " << i;
    // Eight tips use the numbers 0 to 7, so a key ending in 8 means that a tip was added to the
    // file but not to this list.
    EXPECT_FALSE(english.count("txt_loading_info_" + std::to_string(count))) << "a tip not reviewed here";
    std::ifstream panel(test_support::ShippedAssets() / "Prefabs" / "UI" / "UI_Loading.json");
    std::stringstream ss;
    ss << panel.rdbuf();
    // A plain text search, so the spacing after the colon counts too. If the panel file can't be
    // read, the text is empty and the check fails.
    EXPECT_NE(ss.str().find("\"infoSum\": " + std::to_string(count)), std::string::npos)
        << "the loading panel draws from every tip";
}

class LangLoadTest : public ServicesTest {};

TEST_F(LangLoadTest, SetLangStoresAndLoadsTheFile) {
    makeConfig();
    UI_Config::SetLang(UI_Config::German);
    EXPECT_EQ(UserData::GetLang(), UI_Config::German);
    EXPECT_EQ(UI_Config::GetTxt("txt_btn_buy"), "Kaufen");
    EXPECT_EQ(UI_Config::GetTxt("no_such_key"), "");  // a missing key shows nothing, not the key
    // Put straight into the table under a key of its own, to see what a label does with a hyphen
    // and whether the entry survives the next load.
    config->langtxt["txt_two_lines"] = "Level-Complete";
    EXPECT_EQ(LabelText("txt_two_lines"), "Level\nComplete");
    EXPECT_EQ(UI_Config::GetTxt("txt_two_lines"), "Level-Complete");  // GetTxt alone shows it unchanged
    UI_Config::SetLang(UI_Config::French);
    EXPECT_EQ(UI_Config::GetTxt("txt_btn_buy"), "Acheter");
    EXPECT_EQ(UI_Config::GetTxt("txt_two_lines"), "Level-Complete");  // never emptied first
}

TEST_F(LangLoadTest, AnEmptyOrMissingFileIsReportedAndTheTextsStay) {
    makeConfig();
    // Loads real texts first, so there is something that the two failing loads could destroy.
    UI_Config::SetLang(UI_Config::German);
    const fs::path root = dir / "assets";
    fs::create_directories(root / "Language");
    // Only blank lines: the file exists and can be read, but it yields no key, and that is what
    // counts as empty.
    std::ofstream(root / "Language" / "English.txt") << "\n  \r\n";
    eng::Resources::set_root(root);
    std::vector<std::string> errors;
    const eng::LogSink saved = eng::set_log_sink([&](eng::LogLevel level, std::string_view text) {
        if (level == eng::LogLevel::Error) errors.emplace_back(text);
    });
    UI_Config::SetLang(UI_Config::English);
    UI_Config::SetLang(UI_Config::French);  // no file at all
    // The sink refers to the local vector, and the ASSERT below may leave the test early, so both
    // the sink and the asset root are put back before the first check.
    eng::set_log_sink(saved);
    eng::Resources::set_root(test_support::ShippedAssets());
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "language file Language/English is empty; texts stay as they are");
    EXPECT_NE(errors[1].find("Language/French not found"), std::string::npos) << errors[1];
    // German is still shown after two failed changes of language.
    EXPECT_EQ(UI_Config::GetTxt("txt_btn_buy"), "Kaufen");
}

}  // namespace

namespace {

// Labels over the interface's own text widget (eng::Text); other services are not installed and log.
class LabelTest : public ServicesTest {
protected:
    game_test::FakeServices services;
    // An object with a text widget showing `shown`.
    static eng::GameObject* label(const char* name, const char* shown) {
        // The object's name matters, since a label takes it as the key of its text.
        auto* obj = eng::GameObject::create(name);
        obj->add_component<eng::Text>()->set_text(shown);
        return obj;
    }
    static std::string shown(const eng::GameObject* obj) { return obj->get_component<eng::Text>()->text(); }
};

TEST_F(LabelTest, LabelsShowTheirKeyAndFollowTheLanguage) {
    makeConfig();
    UI_Config::SetLang(UI_Config::English);
    auto* node = label("txt_btn_next", "");
    node->add_component<TextNode>();
    auto* missing = label("txt_not_a_key", "placeholder");
    missing->add_component<TextNode>();
    auto* two = label("txt_btn_buy", "");
    // Switched off before the component is added, so that it can't fill in its text until the
    // object is switched on below.
    two->set_active(false);
    two->add_component<TextNode_2>();
    auto* bare = eng::GameObject::create("txt_btn_next");  // no text widget: nothing to show, no fault
    bare->add_component<TextNode>();
    EXPECT_EQ(shown(node), "Next");
    EXPECT_EQ(shown(missing), "");  // empty, not the key
    EXPECT_EQ(GetWidgetText(bare), std::nullopt);
    EXPECT_FALSE(SetWidgetText(bare, "Next"));

    UI_Config::SetLang(UI_Config::Italian);
    // The label was not touched after the change; SetLang itself brings the labels in use up to
    // date.
    EXPECT_EQ(shown(node), "Avanti");
    EXPECT_EQ(shown(two), "");  // TextNode_2 waits to be enabled
    two->set_active(true);
    // Switched on only now, it picks up the current language and not the one in force when it was
    // created.
    EXPECT_EQ(shown(two), "Compra");
}

TEST_F(LabelTest, ClickObjectIsTheElementUnderTheTouch) {
    const UI_Config& c = *makeConfig();
    // A 200-pixel button in the middle of a screen-space canvas: the origin is outside it.
    auto* canvas = eng::GameObject::create("Canvas");
    canvas->add_component<eng::Canvas>();
    eng::GameObject* hit = eng::GameObject::create("Button", canvas);
    // Without a position of its own the button sits at the centre of the canvas, where the touch
    // below lands.
    hit->add_component<eng::RectTransform>()->set_size_delta({200, 200});
    hit->add_component<eng::Image>();
    EXPECT_EQ(c.GetClickUIObject(), nullptr);  // no touch: the origin, nothing there
    const eng::vec2 middle(eng::screen().width / 2.0f, eng::screen().height / 2.0f);
    // The press is only queued here and takes effect in the next frame, so the query has to come
    // after frames(1).
    eng::input().queue({eng::PointerEvent::Kind::Press, middle});
    frames(1);
    EXPECT_EQ(c.GetClickUIObject(), hit);
    hit->set_active(false);  // an inactive element takes no touch
    // The touch has not moved, so it is the inactive state alone that changes the answer.
    EXPECT_EQ(c.GetClickUIObject(), nullptr);
}

}  // namespace
