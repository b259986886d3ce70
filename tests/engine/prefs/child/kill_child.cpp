// Runs "frames" against a preferences store until it is killed. Each frame writes the frame number,
// a text and a float derived from it, ends the frame, then prints the number on stdout: a printed
// number is a frame whose writes were handed to the store.
//
// Usage: prefs_kill_child FILE FRAME_MS [SYNC_MS]
//   FRAME_MS: the rest of a frame's work (0 runs flat out); SYNC_MS: every file sync takes this long.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/prefs/prefs.h"
#include "engine/prefs/prefs_faults.h"

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: prefs_kill_child FILE FRAME_MS [SYNC_MS]\n");
        return 2;
    }
    const auto frame_time = std::chrono::milliseconds(std::atoi(argv[2]));
    if (argc == 4) eng::prefs_faults::set_sync_delay(std::chrono::milliseconds(std::atoi(argv[3])));
    eng::PrefsStore store;
    std::string report;
    if (!store.open(argv[1], &report) || !report.empty()) {
        std::fprintf(stderr, "prefs_kill_child: %s\n", report.c_str());
        return 1;
    }
    for (int frame = store.get_int("frame") + 1;; ++frame) {
        store.set_int("frame", frame);
        store.set_string("text", "frame " + std::to_string(frame));
        store.set_float("value", static_cast<float>(frame) + 0.25f);
        store.end_frame();
        std::printf("%d\n", frame);
        std::fflush(stdout);
        if (frame_time.count() > 0) std::this_thread::sleep_for(frame_time);
    }
}
