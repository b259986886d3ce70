// audio_render OUT_DIR [Audio/Name ...]: synthesises the named clips (default: every description under
// assets/Audio) and writes each as OUT_DIR/Name.wav, printing its length and peak.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/resources.h"
#include "engine/audio/clip_loader.h"
#include "engine/audio/wav.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    // Exit codes: 2 for wrong usage, 1 when at least one clip failed, 0 otherwise.
    if (argc < 2) {
        std::fprintf(stderr, "usage: audio_render OUT_DIR [Audio/Name ...]\n");
        return 2;
    }
    const fs::path out_dir = argv[1];
    std::vector<std::string> names(argv + 2, argv + argc);
    if (names.empty()) {
        std::error_code ec;
        // With the error code overload a missing folder yields no entries instead of throwing.
        // Directory order is unspecified, hence the sort below.
        for (const auto& e : fs::directory_iterator(eng::Resources::root() / "Audio", ec))
            if (e.path().extension() == ".json") names.push_back("Audio/" + e.path().stem().string());
        std::sort(names.begin(), names.end());
    }
    fs::create_directories(out_dir);
    int failures = 0;
    for (const std::string& name : names) {
        std::string error;
        // The loading mode is left at its default, Now, so the samples are complete on return.
        // load_clip logs its own failures, which are only counted here.
        auto clip = eng::load_clip(name, &error);
        if (!clip) {
            ++failures;
            continue;
        }
        float peak = 0;
        for (float s : clip->samples) peak = std::max(peak, std::abs(s));
        // Only the last path component is kept: "Audio/PickUp" becomes PickUp.wav.
        const fs::path file = out_dir / (fs::path(name).filename().string() + ".wav");
        if (!eng::write_wav(file, *clip, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            ++failures;
            continue;
        }
        // A peak of 0.5 prints as -6.02; silence is given as minus infinity without taking the
        // logarithm of 0.
        std::printf("%-22s %7.3f s  peak %6.2f dBFS  -> %s\n", name.c_str(), clip->length(),
                    peak > 0 ? 20 * std::log10(peak) : -INFINITY, file.c_str());
    }
    return failures ? 1 : 0;
}
