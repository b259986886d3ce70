#include "game/gameplay/tm_test.h"

#include "engine/core/game_object.h"
#include "game/data/static_data.h"
#include "game/data/user_data.h"
#include "game/gameplay/game_manager.h"
#include "game/ui/ui_manager.h"

void TM_Test::start() {}

void TM_Test::OnClick_Next_Btn() {
    GameManager::SetState(GameState::Result);
    UserData::AddPower(StaticData::passLevelAddPower);
    UserData::SetRecentLevel(UserData::GetRecentLevel() + 1);
    UIManager::CloseUIByID(UIID::UI_Play);
    UIManager::OpenUI(UIID::UI_Play);
}
