#pragma once
// Hasher: a multiply-rotate hash over the bytes of plain values, eight at a time, for the renderer's
// change checks (a frame's instances, tens of kilobytes hashed every frame) and cache keys (a merged
// mesh's parts). Callers feed fields one by one, so padding never counts.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace eng {

struct Hasher {
    uint64_t h = 1469598103934665603ull;
    void word(uint64_t w) {
        h = (h ^ w) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
    }
    void bytes(const void* p, size_t n) {
        const auto* c = static_cast<const unsigned char*>(p);
        for (; n >= 8; c += 8, n -= 8) {
            uint64_t w;
            std::memcpy(&w, c, 8);
            word(w);
        }
        uint64_t tail = 0;
        if (n) std::memcpy(&tail, c, n);   // c may be null when n is 0
        word(tail ^ (uint64_t(n) << 56));  // the length tells "ab" from "ab\0"
    }
    template <class T>
    void put(const T& v) {
        bytes(&v, sizeof v);
    }
    void floats(const float* f, size_t n) { bytes(f, n * sizeof(float)); }
};

}  // namespace eng
