// Per-frame cost of the game's upkeep writes (one float and one time stamp text a frame):
//   1. through PrefsStore: set_float + set_string + end_frame (the writer thread does the I/O);
//   2. the same two writes as autocommitted statements on a plain SQLite connection (WAL, synchronous
//      NORMAL, default automatic checkpoints), i.e. what writing straight through on the main thread costs.
// Frames run back to back; each frame is timed on its own and the table shows median, 99th percentile
// and worst frame.
//   3. a slow disk: every sync takes --sync-delay ms (injected in the store's file layer) while frames
//      come every 16 ms; shows the longest stretch without a commit (what a kill could lose) next to
//      the number of syncs, i.e. that checkpoints do not hold commits up.
//
// Usage: bench_prefs [--frames N] [--dir DIR] [--slow-frames N] [--sync-delay MS]
//   (DIR defaults to the temporary folder; use a real disk)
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

#include <mutex>
#include <thread>

#include "engine/prefs/prefs.h"
#include "engine/prefs/prefs_faults.h"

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

struct SlowSync {
    int commits = 0;
    long syncs = 0;
    double longest_gap_ms = 0;  // between commits while frames kept coming
    double worst_frame_us = 0;
};

SlowSync bench_slow_sync(const fs::path& file, int frames, int sync_ms) {
    std::mutex mutex;
    std::vector<Clock::time_point> commits;
    eng::PrefsOptions options;
    options.on_commit = [&] {
        std::lock_guard lock(mutex);
        commits.push_back(Clock::now());
    };
    eng::prefs_faults::fail_writes_from(0);  // also restarts the counts
    eng::prefs_faults::set_sync_delay(std::chrono::milliseconds(sync_ms));
    SlowSync out;
    {
        eng::PrefsStore store;
        if (!store.open(file, nullptr, options)) {
            std::fprintf(stderr, "bench_prefs: cannot open %s\n", file.c_str());
            std::exit(1);
        }
        char text[32];
        const auto start = Clock::now();
        for (int i = 0; i < frames; ++i) {
            stamp(i, text);
            const auto t0 = Clock::now();
            store.set_float("PowerTime", countdown(i));
            store.set_string("LastTime", text);
            store.set_int("frame", i);
            store.end_frame();
            out.worst_frame_us = std::max(
                out.worst_frame_us, std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
            std::this_thread::sleep_until(start + std::chrono::milliseconds(16) * (i + 1));
        }
        std::lock_guard lock(mutex);
        for (size_t i = 1; i < commits.size(); ++i)
            out.longest_gap_ms =
                std::max(out.longest_gap_ms,
                         std::chrono::duration<double, std::milli>(commits[i] - commits[i - 1]).count());
        out.commits = static_cast<int>(commits.size());
    }
    out.syncs = eng::prefs_faults::syncs();
    eng::prefs_faults::set_sync_delay(std::chrono::milliseconds(0));
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 100000;
    int slow_frames = 600;
    int sync_delay = 300;
    fs::path base = fs::temp_directory_path();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            frames = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc) {
            base = argv[++i];
        } else if (std::strcmp(argv[i], "--slow-frames") == 0 && i + 1 < argc) {
            slow_frames = std::max(0, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--sync-delay") == 0 && i + 1 < argc) {
            sync_delay = std::max(0, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr,
                         "usage: bench_prefs [--frames N] [--dir DIR] [--slow-frames N] [--sync-delay MS]\n");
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
    const SlowSync slow =
        slow_frames > 0 ? bench_slow_sync(dir / "slow.db", slow_frames, sync_delay) : SlowSync{};
    fs::remove_all(dir);

    std::printf("%d frames of one float and one text write each, files in %s\n\n", frames, base.c_str());
    std::printf("%-34s %10s %10s %10s\n", "per frame (microseconds)", "median", "p99", "worst");
    std::printf("%-34s %10.2f %10.2f %10.2f\n", "PrefsStore (+ end_frame)", store.median_us, store.p99_us,
                store.worst_us);
    std::printf("%-34s %10.2f %10.2f %10.2f\n", "SQLite autocommit per write", direct.median_us,
                direct.p99_us, direct.worst_us);
    std::printf("\nmedian ratio (SQLite / PrefsStore): %.1fx\n", direct.median_us / store.median_us);
    std::printf("PrefsStore flush after the run: %.2f ms\n", flush_ms);
    if (slow_frames > 0) {
        std::printf("\nslow disk: %d frames 16 ms apart, every sync %d ms\n", slow_frames, sync_delay);
        std::printf("  %d commits, %ld syncs; longest time between commits %.1f ms; worst frame %.1f us\n",
                    slow.commits, slow.syncs, slow.longest_gap_ms, slow.worst_frame_us);
    }
    return 0;
}
