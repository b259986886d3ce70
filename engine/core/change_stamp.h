#pragma once
// Change stamps: a number drawn from one counter for the whole process each time a value that is drawn
// changes (a transform's local place, a material's properties, a renderer's mesh), and when such a value
// is made. No two changes share a number and a copy keeps its source's, so equal stamps mean equal
// contents: a cache that keeps the stamps it was made from knows it is current by comparing numbers,
// without reading the contents again. Process-wide rather than per run, as object ids are: numbers never
// come back, so a stamp of an earlier run matches nothing.
#include <atomic>
#include <cstdint>

namespace eng {

inline uint64_t next_change_stamp() {
    static std::atomic<uint64_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed) + 1;  // 0 is never a stamp
}

}  // namespace eng
