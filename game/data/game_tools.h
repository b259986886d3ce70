#pragma once
// Loading configuration tables and text resources.
//
// readJson loads a text resource by path (no extension, under the assets folder), parses it and maps the
// root record by field name. Every failure comes back as a DataError value naming the file and, for a
// syntax error, the line and column (nlohmann reports a byte offset; we convert it). Nothing throws out
// of here: the start-up sequence prints the error and the game does not run on half its data.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/assets/resources.h"
#include "game/data/json_mapper.h"

struct DataError {
    std::string file;     // the file (or resource path when no file was found)
    int line = 0;         // 1-based; 0 when the fault has no position
    int column = 0;       // 1-based
    std::string message;  // what is wrong

    // "file:line:column: message" (position left out when unknown).
    std::string text() const;
};

template <class T>
struct DataResult {
    std::optional<T> value;
    DataError error;  // set when value is empty
    explicit operator bool() const { return value.has_value(); }
};

class GameTools {
public:
    // Parses JSON text and maps it into a T; `file` only labels errors.
    template <class T>
    static DataResult<T> parseJson(std::string_view text, const std::string& file) {
        nlohmann::json j;
        DataError err;
        if (!parse(text, file, j, err)) return DataResult<T>{std::nullopt, std::move(err)};
        return mapJson<T>(j, file);
    }

    // Maps an already parsed tree into a T (the validator parses once and maps the same tree).
    template <class T>
    static DataResult<T> mapJson(const nlohmann::json& j, const std::string& file) {
        DataResult<T> r;
        if (!j.is_object()) {
            r.error =
                DataError{file, 0, 0, std::string("root must be a JSON object, found ") + j.type_name()};
            return r;
        }
        T out{};
        datamap::JsonMapper mapper;
        if (!mapper.map(j, out)) {
            r.error = DataError{file, 0, 0, mapper.error()};
            return r;
        }
        r.value = std::move(out);
        return r;
    }

    // Loads the text resource at `path` ("Config/LevelConfig") and maps its root record.
    template <class T>
    static DataResult<T> readJson(const std::string& path) {
        auto res = eng::Resources::load_text(path);
        if (!res) {
            DataResult<T> r;
            r.error = DataError{path, 0, 0, "file not found under " + eng::Resources::root().string()};
            return r;
        }
        return parseJson<T>(res->text, res->file.string());
    }

    // The raw text of a text resource, or nullopt when there is none.
    static std::optional<std::string> readTxt(const std::string& path);

    // Parses JSON text; on a syntax error fills `err` with file, line and column.
    static bool parse(std::string_view text, const std::string& file, nlohmann::json& out, DataError& err);
    // Line and column (both 1-based) of the character at byte offset `offset` (0-based).
    static std::pair<int, int> lineColumn(std::string_view text, size_t offset);
};
