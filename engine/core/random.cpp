#include "engine/core/random.h"

#include "engine/core/context.h"

namespace eng {

int Random::range(int min, int max) {
    if (max <= min) return min;
    std::uniform_int_distribution<int> d(min, max - 1);
    return d(engine_);
}

float Random::range(float min, float max) {
    if (max <= min) return min;
    // Closed range: draw on [0, 1] with the top end reachable.
    const uint64_t r = engine_() >> 40;  // 24 bits
    const float t = static_cast<float>(r) / static_cast<float>((1u << 24) - 1);
    return min + (max - min) * t;
}

Random& random() {
    return context().random();
}

}  // namespace eng
