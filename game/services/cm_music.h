#pragma once
// CM_Music: the background music and the six game sounds.
//
// With one track the music loops it (state Loop). With more, it plays them one after another in a random
// order that never repeats the previous track, with waitTime seconds of silence between them (state
// Random). Both obey the sound switch: turning sound off mutes what plays (it plays on silently), and no
// new track starts until sound is back on.
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace eng {
class AudioSource;
class LoadContext;
}  // namespace eng

enum class MusicState {
    Loop = 0,    // a single track repeats
    Random = 1,  // tracks are picked at random one after another
};

class CM_Music : public eng::Component {
public:
    static eng::Ref<CM_Music> instance;  // set when it starts, reads null once it is destroyed

    std::vector<eng::ClipPtr> PlayBgms;          // the music tracks (at least one)
    float waitTime = 2;                          // seconds of silence between two tracks in Random state
    eng::GameObject* m_PlaySound_Obj = nullptr;  // carries the short-lived sources of the game sounds
    eng::ClipPtr m_PickUp_Sound;                 // a model is picked up
    eng::ClipPtr m_PutDown_Sound;                // a model is put into a box without completing it
    eng::ClipPtr m_PutDown_Success_Sound;        // a box is completed
    eng::ClipPtr m_PutDown_Fail_Sound;           // a put-down is refused
    eng::ClipPtr m_Game_Win_Sound;               // the win screen opens
    eng::ClipPtr m_Game_Fail_Sound;              // the timer ran out, the fail panel opens

    eng::AudioSource* bgm = nullptr;  // the music source, or none
    MusicState musicState = MusicState::Loop;
    float curWaitedTime = 0;  // silence left before the next track
    int curID = 0;            // index in PlayBgms of the current track
    int lastID = 0;           // index of the previous track

    void OnPlayBgm(float volume);
    void OnPlay_Game_GetModel(float volume);
    void OnPlay_Game_Match(float volume);
    void OnPlay_Game_MatchSuccess(float volume);
    void OnPlay_Game_MatchFail(float volume);
    void OnPlay_Game_Win(float volume);
    void OnPlay_Game_Fail(float volume);

    // Whether music is audible-or-muted playing now (for the driver's state line).
    bool IsMusicPlaying() const;

    // Template fields: "PlayBgms" (clip paths), "waitTime", "m_PlaySound_Obj" (path below this object,
    // empty for this object), and the six sound fields as clip paths ("Audio/PickUp").
    void load(const nlohmann::json& fields, eng::LoadContext& ctx);

protected:
    void start() override;
    void update() override;

private:
    void PickNextTrack();
};
