#include "engine/core/time.h"

namespace eng {

Time& time() {
    static Time t;
    return t;
}

}  // namespace eng
