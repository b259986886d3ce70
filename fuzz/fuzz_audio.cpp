// An audio note description: checked as at load, then rendered when the check passes (what a worker does).
// A valid description may ask for up to ten minutes of sound, so rendering is cancelled after two seconds
// the way the game cancels it on exit; what is searched for is a crash, not a slow clip.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/audio/synth.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet_logs();
    const std::string_view text = fuzz::text(data, size);
    const eng::SynthCheck check = eng::check_synthesis(text, "Audio/Fuzz.json");
    if (!check.error.empty()) return 0;

    std::atomic<bool> cancel{false};
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(m);
        cv.wait_for(lock, std::chrono::seconds(2), [&] { return done; });
        cancel = true;
    });
    eng::AudioClip clip;
    clip.name = "Fuzz";
    (void)eng::synthesise_into(text, "Audio/Fuzz.json", &clip, &cancel);
    {
        std::lock_guard<std::mutex> lock(m);
        done = true;
    }
    cv.notify_one();
    watchdog.join();
    return 0;
}
