#pragma once
// Checks for programmer errors: a broken assumption (a hook never wired, an index out of range, a
// unit that should exist and does not) is logged as an error with the condition, function, file and
// line, and the caller returns instead of going on with bad state. Data errors are not programmer
// errors: they are reported with the file and key at fault where the data is read.
//
//   CS_CHECK(box != nullptr);            // logs and returns from a void function
//   CS_CHECK_OR(slot < 3, nullptr);      // logs and returns nullptr
//
// Tests see the lines through set_log_sink; check_failures() counts them for the process.
#include <string_view>

namespace eng {

// Logs "check failed: <condition> in <function> (<file>:<line>)" at error level.
void report_check_failure(std::string_view condition, std::string_view function, std::string_view file,
                          int line);
// Failed checks so far in this process.
int check_failures();

}  // namespace eng

#define CS_CHECK_OR(cond, result)                                                                       \
    do {                                                                                                \
        if (!(cond)) {                                                                                  \
            ::eng::report_check_failure(#cond, static_cast<const char*>(__func__), __FILE__, __LINE__); \
            return result;                                                                              \
        }                                                                                               \
    } while (false)
#define CS_CHECK(cond) CS_CHECK_OR(cond, )
