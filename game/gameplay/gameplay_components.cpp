/*
 * Ties the level's component classes to their template names in one call, apart from
 * RegisterPlayComponents. TM_Model_Color has its own entry beside TM_Model, so a template can name
 * either; a further class needs its own line.
 */
#include "game/gameplay/gameplay_components.h"

#include "engine/assets/template.h"
#include "game/gameplay/tm_board.h"
#include "game/gameplay/tm_box.h"
#include "game/gameplay/tm_box_manager.h"
#include "game/gameplay/tm_game.h"
#include "game/gameplay/tm_game_tra.h"
#include "game/gameplay/tm_model.h"

void RegisterGameplayComponents() {
    eng::ComponentRegistry::add<TM_Model>("TM_Model");
    eng::ComponentRegistry::add<TM_Model_Color>("TM_Model_Color");
    eng::ComponentRegistry::add<TM_Box>("TM_Box");
    eng::ComponentRegistry::add<TM_Board>("TM_Board");
    eng::ComponentRegistry::add<TM_BoxManager>("TM_BoxManager");
    eng::ComponentRegistry::add<TM_Game>("TM_Game");
    eng::ComponentRegistry::add<TM_GameTra>("TM_GameTra");
}
