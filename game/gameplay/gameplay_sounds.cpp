/*
 * Each public function passes a pointer to one CM_Music clip member to Play, which reads it from
 * the current controller instance.
 */
#include "game/gameplay/gameplay_sounds.h"

#include "engine/core/game_object.h"
#include "game/data/ui_config.h"
#include "game/services/cm_music.h"

namespace {

void Play(eng::ClipPtr CM_Music::*clip) {
    CM_Music* music = CM_Music::instance;
    if (!music || !(music->*clip)) return;
    // Without a dedicated sound object, the controller's own object plays the clip.
    eng::GameObject* on = music->m_PlaySound_Obj ? music->m_PlaySound_Obj : music->game_object();
    UI_Config::PlaySound(music->*clip, on, 1);
}

}  // namespace

namespace gameplay_sounds {
void PickUp() {
    Play(&CM_Music::m_PickUp_Sound);
}
void PutDown() {
    Play(&CM_Music::m_PutDown_Sound);
}
void PutDownSuccess() {
    Play(&CM_Music::m_PutDown_Success_Sound);
}
}  // namespace gameplay_sounds
