// Per-frame cost of the game's upkeep writes (one float and one time stamp text a frame):
//   1. through PrefsStore: set_float + set_string + end_frame (the writer thread does the I/O);
//   2. the same two writes as autocommitted statements on a plain SQLite connection (WAL, synchronous
//      NORMAL, default automatic checkpoints), i.e. what writing straight through on the main thread costs.
// Frames run back to back; each frame is timed on its own and the table shows median, 99th percentile
// and worst frame.
//
// Usage: bench_prefs [--frames N] [--dir DIR]   (DIR defaults to the temporary folder; use a real disk)
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/prefs/prefs.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Stats {
    double median_us = 0, p99_us = 0, worst_us = 0;
};

Stats summarise(std::vector<double> ns) {
    std::sort(ns.begin(), ns.end());
    auto at = [&](double q) {
        return ns[static_cast<size_t>(q * static_cast<double>(ns.size() - 1))] / 1000.0;
    };
    return {at(0.5), at(0.99), ns.back() / 1000.0};
}

// The upkeep's values for frame i: a countdown and a "yyyy-MM-dd-HH:mm:ss" stamp.
float countdown(int i) {
    return 1800.0f - static_cast<float>(i) * 0.016f;
}
void stamp(int i, char (&out)[32]) {
    const int s = i / 60;
    std::snprintf(out, sizeof out, "2024-03-%02d-%02d:%02d:%02d", 1 + s / 86400 % 28, s / 3600 % 24,
                  s / 60 % 60, s % 60);
}

template <typename Frame>
std::vector<double> time_frames(int frames, Frame&& frame) {
    std::vector<double> ns(static_cast<size_t>(frames));
    char text[32];
    for (int i = 0; i < frames; ++i) {
        stamp(i, text);
        const auto t0 = Clock::now();
        frame(i, text);
        const auto t1 = Clock::now();
        ns[static_cast<size_t>(i)] = std::chrono::duration<double, std::nano>(t1 - t0).count();
    }
    return ns;
}

Stats bench_store(const fs::path& file, int frames, double* flush_ms) {
    eng::PrefsStore store;
    if (!store.open(file)) {
        std::fprintf(stderr, "bench_prefs: cannot open %s\n", file.c_str());
        std::exit(1);
    }
    auto ns = time_frames(frames, [&](int i, const char* text) {
        store.set_float("PowerTime", countdown(i));
        store.set_string("LastTime", text);
        store.end_frame();
    });
    const auto t0 = Clock::now();
    store.flush();
    *flush_ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    benchmark::DoNotOptimize(store.get_float("PowerTime"));
    return summarise(std::move(ns));
}

Stats bench_sqlite(const fs::path& file, int frames) {
    sqlite3* db = nullptr;
    auto check = [&](int rc, const char* what) {
        if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return;
        std::fprintf(stderr, "bench_prefs: %s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    };
    check(sqlite3_open(file.c_str(), &db), "open");
    check(sqlite3_exec(db,
                       "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; "
                       "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, "
                       "value) WITHOUT ROWID",
                       nullptr, nullptr, nullptr),
          "set up");
    sqlite3_stmt* put = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)", -1,
                             &put, nullptr),
          "prepare");
    auto ns = time_frames(frames, [&](int i, const char* text) {
        sqlite3_bind_text(put, 1, "PowerTime", -1, SQLITE_STATIC);
        sqlite3_bind_text(put, 2, "float", -1, SQLITE_STATIC);
        sqlite3_bind_double(put, 3, countdown(i));
        check(sqlite3_step(put), "write");
        sqlite3_reset(put);
        sqlite3_bind_text(put, 1, "LastTime", -1, SQLITE_STATIC);
        sqlite3_bind_text(put, 2, "text", -1, SQLITE_STATIC);
        sqlite3_bind_text(put, 3, text, -1, SQLITE_STATIC);
        check(sqlite3_step(put), "write");
        sqlite3_reset(put);
    });
    sqlite3_finalize(put);
    sqlite3_close(db);
    return summarise(std::move(ns));
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 100000;
    fs::path base = fs::temp_directory_path();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            frames = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc) {
            base = argv[++i];
        } else {
            std::fprintf(stderr, "usage: bench_prefs [--frames N] [--dir DIR]\n");
            return 2;
        }
    }
    std::string tmpl = (base / "bench-prefs-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        std::fprintf(stderr, "bench_prefs: cannot make a folder in %s\n", base.c_str());
        return 1;
    }
    const fs::path dir = tmpl;

    double flush_ms = 0;
    const Stats store = bench_store(dir / "store.db", frames, &flush_ms);
    const Stats direct = bench_sqlite(dir / "direct.db", frames);
    fs::remove_all(dir);

    std::printf("%d frames of one float and one text write each, files in %s\n\n", frames, base.c_str());
    std::printf("%-34s %10s %10s %10s\n", "per frame (microseconds)", "median", "p99", "worst");
    std::printf("%-34s %10.2f %10.2f %10.2f\n", "PrefsStore (+ end_frame)", store.median_us, store.p99_us,
                store.worst_us);
    std::printf("%-34s %10.2f %10.2f %10.2f\n", "SQLite autocommit per write", direct.median_us,
                direct.p99_us, direct.worst_us);
    std::printf("\nmedian ratio (SQLite / PrefsStore): %.1fx\n", direct.median_us / store.median_us);
    std::printf("PrefsStore flush after the run: %.2f ms\n", flush_ms);
    return 0;
}
