/*
 * Plays the background music through one audio source and hands the six game sounds to UI_Config
 * with the object that carries them. load reads the clips and start then chooses the mode from the
 * track count, so the tracks must be in place before start runs. In the random mode update polls
 * the source: once it is idle a countdown runs, PickNextTrack moves curID and OnPlayBgm plays the
 * track at that index.
 */
#include "game/services/cm_music.h"

#include <string>

#include "engine/assets/template.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/clip_loader.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "game/data/ui_config.h"
#include "game/data/user_data.h"

eng::Ref<CM_Music> CM_Music::instance;

void CM_Music::start() {
    instance = this;
    // The countdown starts full, so the first random track waits too: with waitTime 2 and frames
    // of 0.5 s it starts on the fourth update.
    curWaitedTime = waitTime;
    if (PlayBgms.size() == 1) {
        musicState = MusicState::Loop;
        bgm = UI_Config::PlayMusic(PlayBgms[0], game_object(), true, 1);
    } else {
        musicState = MusicState::Random;
        bgm = game_object()->add_component<eng::AudioSource>();
    }
}

void CM_Music::update() {
    const bool soundOn = UserData::IsOpenSound();
    if (!soundOn) {
        if (bgm) bgm->set_volume(0);
        // Leaving here also freezes the countdown, so a gap cut short by the switch resumes with
        // the time it had left.
        return;
    }
    if (musicState == MusicState::Loop) {
        // Set on each update because the muted branch above leaves the volume at 0 when sound
        // comes back.
        if (bgm) bgm->set_volume(1);
        return;
    }
    if (bgm && !bgm->is_playing()) {
        curWaitedTime -= eng::time().delta;
        if (curWaitedTime > 0) return;
        PickNextTrack();
        OnPlayBgm(1);
    }
    // Reached while a track plays and after an attempt to start one, so the next gap, or the next
    // attempt, gets the full wait.
    curWaitedTime = waitTime;
}

// A random track other than the previous one. A repeated draw is redrawn from the tracks above it, or
// from all the others when it was the last one.
void CM_Music::PickNextTrack() {
    const int n = static_cast<int>(PlayBgms.size());
    if (n < 2) return;
    lastID = curID;
    curID = eng::random().range(0, n);
    // The upper bound of range is left out. With four tracks and 1 as the previous, a repeated 1
    // draws from range(2, 4), so 2 or 3; a repeated 3 draws from range(0, 3), so 0 to 2.
    if (curID == lastID)
        curID = curID == n - 1 ? eng::random().range(0, n - 1) : eng::random().range(curID + 1, n);
}

void CM_Music::OnPlayBgm(float volume) {
    // The index test also covers an empty track list, where curID stays 0.
    if (!UI_Config::SoundAllowed() || !bgm || curID < 0 || curID >= static_cast<int>(PlayBgms.size())) return;
    bgm->set_volume(volume);
    bgm->set_clip(PlayBgms[curID]);
    bgm->play();
    // Without looping the source stops at the end of the clip, which is the signal update waits
    // for.
    bgm->set_loop(false);
}

bool CM_Music::IsMusicPlaying() const {
    return bgm && bgm->is_playing();
}

void CM_Music::OnPlay_Game_GetModel(float volume) {
    UI_Config::PlaySound(m_PickUp_Sound, m_PlaySound_Obj, volume);
}
void CM_Music::OnPlay_Game_Match(float volume) {
    UI_Config::PlaySound(m_PutDown_Sound, m_PlaySound_Obj, volume);
}
void CM_Music::OnPlay_Game_MatchSuccess(float volume) {
    UI_Config::PlaySound(m_PutDown_Success_Sound, m_PlaySound_Obj, volume);
}
void CM_Music::OnPlay_Game_MatchFail(float volume) {
    UI_Config::PlaySound(m_PutDown_Fail_Sound, m_PlaySound_Obj, volume);
}
void CM_Music::OnPlay_Game_Win(float volume) {
    UI_Config::PlaySound(m_Game_Win_Sound, m_PlaySound_Obj, volume);
}
void CM_Music::OnPlay_Game_Fail(float volume) {
    UI_Config::PlaySound(m_Game_Fail_Sound, m_PlaySound_Obj, volume);
}

namespace {

eng::ClipPtr read_clip(const nlohmann::json& fields, const char* key, eng::LoadContext& ctx) {
    std::string path;
    ctx.read(fields, key, path);
    // An empty path means the sound is not set and gives a null clip without a failure; a path
    // that cannot be loaded is reported under its field name.
    if (path.empty()) return nullptr;
    std::string error;
    eng::ClipPtr clip = eng::load_clip(path, &error);
    if (!clip) ctx.fail(std::string(key) + ": clip \"" + path + "\": " + error);
    return clip;
}

}  // namespace

void CM_Music::load(const nlohmann::json& fields, eng::LoadContext& ctx) {
    std::vector<std::string> tracks;
    ctx.read(fields, "PlayBgms", tracks);
    for (const auto& path : tracks) {
        std::string error;
        eng::ClipPtr clip = eng::load_clip(path, &error);
        if (!clip) ctx.fail("PlayBgms: clip \"" + path + "\": " + error);
        PlayBgms.push_back(std::move(clip));
    }
    if (PlayBgms.empty()) ctx.fail("PlayBgms: at least one track is needed");
    ctx.read(fields, "waitTime", waitTime);
    m_PickUp_Sound = read_clip(fields, "m_PickUp_Sound", ctx);
    m_PutDown_Sound = read_clip(fields, "m_PutDown_Sound", ctx);
    m_PutDown_Success_Sound = read_clip(fields, "m_PutDown_Success_Sound", ctx);
    m_PutDown_Fail_Sound = read_clip(fields, "m_PutDown_Fail_Sound", ctx);
    m_Game_Win_Sound = read_clip(fields, "m_Game_Win_Sound", ctx);
    m_Game_Fail_Sound = read_clip(fields, "m_Game_Fail_Sound", ctx);
    m_PlaySound_Obj = game_object();  // unless the template names another
    ctx.ref(fields, "m_PlaySound_Obj", m_PlaySound_Obj);
}
