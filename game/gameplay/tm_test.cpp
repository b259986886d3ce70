/*
 * Lets a tester skip the current level: start wires the next button, and a click during play
 * settles the level as won, saves the next level number and then reopens the play panel.
 */
#include "game/gameplay/tm_test.h"

#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/ui/button.h"
#include "game/data/static_data.h"
#include "game/data/user_data.h"
#include "game/gameplay/game_manager.h"
#include "game/services/game_services.h"

namespace {

// The object's own button wins; otherwise the first direct child with the name decides, even when
// it has no button.
eng::Button* NextButton(eng::GameObject* obj) {
    if (auto* b = obj->get_component<eng::Button>()) return b;
    for (int i = 0; i < obj->transform().child_count(); ++i) {
        eng::GameObject* c = obj->transform().child(i)->game_object();
        if (c->name() == "m_Next_Btn_Obj") return c->get_component<eng::Button>();
    }
    return nullptr;
}

}  // namespace

void TM_Test::start() {
    eng::Button* button = NextButton(game_object());
    if (!button) return;
    // The listener keeps a Ref, so a click after this component is gone does nothing.
    eng::Ref<TM_Test> self(this);
    button->on_click.add_listener([self] {
        if (TM_Test* t = self.get()) t->OnClick_Next_Btn();
    });
}

void TM_Test::OnClick_Next_Btn() {
    if (GameManager::State() != GameState::Playing) return;  // one skip per level, and none while paused
    GameManager::SetState(GameState::Result);
    UserData::AddPower(StaticData::passLevelAddPower);
    UserData::SetRecentLevel(UserData::SaturatedAdd(UserData::GetRecentLevel(), 1));
    GameServices::Current().ReopenPlay();
}
