#include "game/data/game_tools.h"

std::string DataError::text() const {
    std::string s = file;
    if (line > 0) s += ":" + std::to_string(line) + ":" + std::to_string(column);
    return s + ": " + message;
}

std::optional<std::string> GameTools::readTxt(const std::string& path) {
    auto res = eng::Resources::load_text(path);
    if (!res) return std::nullopt;
    return std::move(res->text);
}

std::pair<int, int> GameTools::lineColumn(std::string_view text, size_t offset) {
    offset = std::min(offset, text.size());
    int line = 1;
    size_t line_start = 0;
    for (size_t i = 0; i < offset; ++i)
        if (text[i] == '\n') ++line, line_start = i + 1;
    return {line, static_cast<int>(offset - line_start) + 1};
}

bool GameTools::parse(std::string_view text, const std::string& file, nlohmann::json& out, DataError& err) {
    try {
        out = nlohmann::json::parse(text.begin(), text.end());
        return true;
    } catch (const nlohmann::json::parse_error& e) {
        // e.byte is the 1-based count of bytes read when the fault was seen: the offending character.
        size_t offset = e.byte > 0 ? e.byte - 1 : 0;
        // A misplaced string is seen at its closing quote; point at its opening one instead.
        if (offset < text.size() && text[offset] == '"' && offset > 0) {
            size_t i = offset - 1;
            while (i > 0 && !(text[i] == '"' && text[i - 1] != '\\')) --i;
            if (text[i] == '"') offset = i;
        }
        auto [line, column] = lineColumn(text, offset);
        // Keep nlohmann's detail ("syntax error while parsing object - ...") without its own prefix.
        std::string detail = e.what();
        if (auto p = detail.find(": "); p != std::string::npos) detail = detail.substr(p + 2);
        err = DataError{file, line, column, detail};
        return false;
    } catch (const std::exception& e) {
        err = DataError{file, 0, 0, e.what()};
        return false;
    }
}
