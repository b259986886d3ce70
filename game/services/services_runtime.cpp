/*
 * Owns the audio mixer between StartServicesAudio and StopServicesAudio, and builds the driver's
 * JSON views. The device and its hooks live together in one static Mixer, because stopping needs
 * the same hooks that starting received. The two Take functions empty what they report, while
 * ServicesState only reads.
 */
#include "game/services/services_runtime.h"

#include <memory>

#include "engine/audio/audio_source.h"
#include "engine/core/app.h"
#include "engine/platform/haptics.h"
#include "game/data/ui_config.h"
#include "game/data/user_data.h"
#include "game/services/cm_music.h"

namespace {

struct Mixer {
    std::unique_ptr<eng::AudioDevice> device;
    eng::AudioHooks hooks;
};

Mixer& mixer() {
    static Mixer m;
    return m;
}

}  // namespace

void StartServicesAudio(eng::AudioOutput output) {
    // A second start would otherwise overwrite hooks that are still attached to the old device.
    StopServicesAudio();
    Mixer& m = mixer();
    m.device = eng::AudioDevice::open(output);
    eng::set_listener_volume(1);
    m.hooks = eng::attach_audio(eng::app(), *m.device);
}

void StopServicesAudio() {
    Mixer& m = mixer();
    if (!m.device) return;
    // The hooks were attached with this device, so they must go before it is destroyed.
    eng::detach_audio(eng::app(), m.hooks);
    m.device.reset();
}

std::string TakeHapticsLine() {
    // Made an array explicitly so that no patterns gives [] and not null.
    nlohmann::json names = nlohmann::json::array();
    for (eng::HapticPattern p : eng::haptics().take_played())
        names.push_back(std::string(eng::haptic_name(p)));
    return nlohmann::json{{"haptics", names}}.dump();
}

std::string TakeSoundsLine() {
    nlohmann::json names = nlohmann::json::array();
    if (eng::AudioDevice* d = eng::audio_device())
        for (auto& n : d->take_started()) names.push_back(n);
    return nlohmann::json{{"sounds", names}}.dump();
}

nlohmann::json ServicesState() {
    const int lang = UserData::GetLang();
    const char* name = UI_Config::LangName(lang);
    nlohmann::json music = {{"playing", false}, {"track", nullptr}};
    // Without a CM_Music the "state" key is absent, while "playing" and "track" keep their
    // defaults.
    if (CM_Music* cm = CM_Music::instance) {
        music["playing"] = cm->IsMusicPlaying();
        if (cm->IsMusicPlaying()) music["track"] = cm->curID;
        music["state"] = cm->musicState == MusicState::Loop ? "Loop" : "Random";
    }
    return {{"lang", lang},
            {"language", name ? name : ""},
            {"sound", UserData::IsOpenSound()},
            {"vibration", UserData::IsOpenShake()},
            {"listener_volume", eng::listener_volume()},
            {"music", music}};
}
