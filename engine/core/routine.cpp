/*
 * Records in a routine's promise what it is waiting for, which Scene::run_routines then polls, and
 * ends the program when an exception escapes a routine.
 */
#include "engine/core/routine.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace eng {

void Routine::promise_type::unhandled_exception() {
    try {
        // Rethrown only to sort it by type, so that what() can be logged before terminating.
        throw;
    } catch (const std::exception& e) {
        log_error(std::string("routine threw: ") + e.what());
    } catch (...) {
        log_error("routine threw an unknown exception");
    }
    std::terminate();
}

void WaitAwaiter::await_suspend(Routine::Handle h) {
    auto& p = h.promise();
    p.wait = kind;
    p.until = {};
    switch (kind) {
        case Routine::WaitKind::Scaled:
            // An absolute deadline: wait(2) at time 5 gives 7.
            p.until_time = time().time + seconds;
            break;
        case Routine::WaitKind::Realtime:
            p.until_time = time().unscaled_time + seconds;
            break;
        case Routine::WaitKind::NextFrame:
            p.set_frame = time().frame;
            break;
        case Routine::WaitKind::Until:
            p.until = std::move(pred);
            break;
        case Routine::WaitKind::None:
            break;
    }
}

}  // namespace eng
