#include "engine/core/check.h"

#include <atomic>
#include <string>

#include "engine/core/log.h"

namespace eng {
namespace {

std::atomic<int> g_failures{0};

}  // namespace

void report_check_failure(std::string_view condition, std::string_view function, std::string_view file,
                          int line) {
    ++g_failures;
    // The path below the source tree is enough to find the line.
    // (tests/ first: a test under tests/engine/ keeps its tests/ prefix).
    for (std::string_view top : {"tests/", "engine/", "game/"})
        if (const size_t at = file.find(top); at != std::string_view::npos) {
            file.remove_prefix(at);
            break;
        }
    std::string text = "check failed: ";
    text.append(condition).append(" in ").append(function).append(" (").append(file).append(":");
    text.append(std::to_string(line)).append(")");
    log_error(text);
}

int check_failures() {
    return g_failures.load();
}

}  // namespace eng
