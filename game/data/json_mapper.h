#pragma once
// Fills plain records from parsed JSON by field name.
//
// A record lists its fields once, in a member template `fields(v)` that calls v("name", member) for each
// field. The mapper walks that list: a key the record declares is read into its member, a key the record
// omits leaves the member at its zero value, and keys the record does not declare are ignored. A value of
// the wrong kind (text where an integer belongs) is an error that names the record path and key, e.g.
// levels[3].levelTime, so a broken table is never half-read without a word.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace datamap {

template <class T>
concept Record = requires(T& t) {
    t.fields([](const char*, auto&) {});
};

class JsonMapper {
public:
    // Maps `j` into `out`; false with error() set on the first value of the wrong kind.
    template <class T>
    bool map(const nlohmann::json& j, T& out, const std::string& path = "") {
        error_.clear();
        read(j, out, path);
        return error_.empty();
    }
    const std::string& error() const { return error_; }

private:
    std::string error_;

    bool fail(const std::string& path, const char* expected, const nlohmann::json& j) {
        if (error_.empty())
            error_ = (path.empty() ? std::string("root") : path) + ": expected " + expected + ", found " +
                     (j.is_number() ? "number " + j.dump() : std::string(j.type_name()));
        return false;
    }

    bool read(const nlohmann::json& j, int& out, const std::string& path) {
        if (!j.is_number_integer()) return fail(path, "an integer", j);
        // Above the signed 64-bit range the value is held unsigned; read as signed it would wrap.
        if (j.is_number_unsigned() && j.get<unsigned long long>() > INT32_MAX)
            return fail(path, "a 32-bit integer", j);
        const auto v = j.get<long long>();
        if (v < INT32_MIN || v > INT32_MAX) return fail(path, "a 32-bit integer", j);
        out = static_cast<int>(v);
        return true;
    }
    bool read(const nlohmann::json& j, double& out, const std::string& path) {
        if (!j.is_number()) return fail(path, "a number", j);
        out = j.get<double>();
        return true;
    }
    bool read(const nlohmann::json& j, std::string& out, const std::string& path) {
        if (!j.is_string()) return fail(path, "a string", j);
        out = j.get<std::string>();
        return true;
    }
    template <class E>
    bool read(const nlohmann::json& j, std::vector<E>& out, const std::string& path) {
        if (!j.is_array()) return fail(path, "an array", j);
        out.clear();
        out.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i)
            if (!read(j[i], out[i], path + "[" + std::to_string(i) + "]")) return false;
        return true;
    }
    template <Record T>
    bool read(const nlohmann::json& j, T& out, const std::string& path) {
        if (!j.is_object()) return fail(path, "an object", j);
        bool ok = true;
        out.fields([&](const char* key, auto& member) {
            if (!ok) return;
            auto it = j.find(key);
            if (it == j.end() || it->is_null()) return;  // omitted: keeps its zero value
            ok = read(*it, member, path.empty() ? std::string(key) : path + "." + key);
        });
        return ok;
    }
};

}  // namespace datamap
