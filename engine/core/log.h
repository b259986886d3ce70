#pragma once
// Plain text log lines to stderr, with a level. The game's debug lines ("ShowWin") go through log_info.
// Tests can capture lines with set_log_sink.
#include <functional>
#include <string>
#include <string_view>

namespace eng {

enum class LogLevel { Debug, Info, Warning, Error };

void log(LogLevel level, std::string_view text);
inline void log_debug(std::string_view text) {
    log(LogLevel::Debug, text);
}
inline void log_info(std::string_view text) {
    log(LogLevel::Info, text);
}
inline void log_warning(std::string_view text) {
    log(LogLevel::Warning, text);
}
inline void log_error(std::string_view text) {
    log(LogLevel::Error, text);
}

// Replaces where lines go (nullptr restores stderr). Returns the previous sink.
using LogSink = std::function<void(LogLevel, std::string_view)>;
LogSink set_log_sink(LogSink sink);
// Lines below this level are dropped (default Info; CS_LOG=debug lowers it).
void set_log_level(LogLevel min_level);

}  // namespace eng
