#pragma once
// Seedable uniform random numbers: integers in [min, max), floats in [min, max].
#include <cstdint>
#include <random>

namespace eng {

class Random {
public:
    explicit Random(uint64_t seed = 5489u) : engine_(seed) {}
    void seed(uint64_t s) { engine_.seed(s); }
    // Uniform integer in [min, max); returns min when max <= min.
    int range(int min, int max);
    // Uniform float in [min, max].
    float range(float min, float max);
    float value() { return range(0.0f, 1.0f); }

private:
    std::mt19937_64 engine_;
};

// The current context's generator (seeded by --seed at each game start; engine/core/context.h).
Random& random();

}  // namespace eng
