// UI_Config's language table: the language names, choosing one (SetLang, which refreshes every label),
// loading its file and the texts by key.
//
// Language files are key=value lines read as they are: the key is everything before the first "=", the
// value everything after it (a CRLF line end and a leading byte order mark are dropped), and a later
// line replaces an earlier one. Loading adds to the table and never empties it, so a second language loaded
// over a first keeps the first one's keys that the second lacks.
#include <string>

#include "engine/core/log.h"
#include "game/data/game_tools.h"
#include "game/data/ui_config.h"
#include "game/data/user_data.h"

namespace {

const char* const kLangNames[UI_Config::LangCount] = {
    "Chinese",  "English",    "TraditionalChinese",
    "Spanish",  "Portuguese", "Russian",
    "Japanese", "Arabic",     "Turkish",
    "German",   "French",     "Italian",
};

}  // namespace

const char* UI_Config::LangName(int lang) {
    return lang >= 0 && lang < LangCount ? kLangNames[lang] : nullptr;
}

void UI_Config::SetLang(int lang) {
    UserData::SetLang(lang);
    if (Instance) Instance->LoadLang();
    for (LangLabel* node : textnodes) node->UpdateText();
}

void UI_Config::LoadLang() {
    const int lang = UserData::GetLang();
    const char* name = LangName(lang);
    if (!name) {
        eng::log_error("language " + std::to_string(lang) +
                       " is not one of the twelve; texts stay as they are");
        return;
    }
    const std::string path = std::string("Language/") + name;
    auto text = GameTools::readTxt(path);
    if (!text) {
        eng::log_error("language file " + path + " not found; texts stay as they are");
        return;
    }
    if (text->find_first_not_of(" \t\r\n") == std::string::npos) {
        eng::log_error("language file " + path + " is empty; texts stay as they are");
        return;
    }
    for (int line : ParseLangText(*text, langtxt))
        eng::log_warning(path + ":" + std::to_string(line) + ": line has no \"=\"; skipped");
}

std::vector<int> UI_Config::ParseLangText(std::string_view text, std::map<std::string, std::string>& table) {
    std::vector<int> skipped;
    int number = 0;
    size_t pos = text.starts_with("\xef\xbb\xbf") ? 3 : 0;  // a byte order mark is no part of the first key
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // a CRLF line end
        ++number;
        const bool final_empty = end == text.size() && line.empty();  // after the last line feed
        if (!final_empty) {
            const size_t eq = line.find('=');
            if (eq == std::string_view::npos)
                skipped.push_back(number);
            else
                table[std::string(line.substr(0, eq))] = std::string(line.substr(eq + 1));
        }
        pos = end + 1;
    }
    return skipped;
}

std::string UI_Config::GetTxt(const std::string& key) {
    const UI_Config* config = Instance;  // every label asks: one look-up of the reference
    if (!config) return {};
    auto it = config->langtxt.find(key);
    return it == config->langtxt.end() ? std::string() : it->second;
}
