#include "engine/core/log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace eng {
namespace {

LogSink& sink() {
    static LogSink s;
    return s;
}

LogLevel& min_level() {
    static LogLevel level = [] {
        const char* env = std::getenv("CS_LOG");
        return env && std::strcmp(env, "debug") == 0 ? LogLevel::Debug : LogLevel::Info;
    }();
    return level;
}

const char* prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug: ";
        case LogLevel::Info:
            return "";
        case LogLevel::Warning:
            return "warning: ";
        case LogLevel::Error:
            return "error: ";
    }
    return "";
}

}  // namespace

void log(LogLevel level, std::string_view text) {
    if (level < min_level()) return;
    if (sink()) {
        sink()(level, text);
        return;
    }
#ifdef __EMSCRIPTEN__
    // In the browser stderr is the console's warning stream: plain information goes to its log stream,
    // so a clean start shows no warning.
    std::FILE* out = level <= LogLevel::Info ? stdout : stderr;
#else
    std::FILE* out = stderr;
#endif
    std::fprintf(out, "%s%.*s\n", prefix(level), static_cast<int>(text.size()), text.data());
}

LogSink set_log_sink(LogSink s) {
    LogSink old = std::move(sink());
    sink() = std::move(s);
    return old;
}

void set_log_level(LogLevel level) {
    min_level() = level;
}

}  // namespace eng
