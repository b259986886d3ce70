/*
 * Looks the frame time up in the current context at each call.
 */
#include "engine/core/time.h"

#include "engine/core/context.h"

namespace eng {

Time& time() {
    return context().time();
}

}  // namespace eng
