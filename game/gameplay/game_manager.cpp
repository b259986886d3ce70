/*
 * Defines the shared GameManager handle, turns the game and mouse states into text, and registers
 * the play components under their template names.
 */
#include "game/gameplay/game_manager.h"

#include "engine/assets/template.h"
#include "game/gameplay/add_item_anim.h"
#include "game/gameplay/add_item_anim_2.h"
#include "game/gameplay/add_star_anim.h"
#include "game/gameplay/cube_die_anim.h"
#include "game/gameplay/scale_anim.h"
#include "game/gameplay/tm_test.h"

// Empty until a GameManager's awake() stores itself here; until then State() returns Init and
// SetState() does nothing. A second GameManager would replace the first.
eng::Ref<GameManager> GameManager::instance;

const char* GameStateName(GameState s) {
    switch (s) {
        case GameState::Init:
            return "Init";
        case GameState::Playing:
            return "Playing";
        case GameState::Result:
            return "Result";
        case GameState::Pause:
            return "Pause";
    }
    // Reached only by a value outside the enumerators, such as 4 cast to GameState; with no
    // default case, compilers can warn when a new state lacks a name.
    return "?";
}

// The bot in gameplay_driver.cpp compares the driver's mouseState with "Newbie" and "NewbieRotate"
// to refuse play during a tutorial step, so keep the spellings the same in both places.
const char* MouseStateName(MouseState s) {
    switch (s) {
        case MouseState::Free:
            return "Free";
        case MouseState::Select:
            return "Select";
        case MouseState::Newbie:
            return "Newbie";
        case MouseState::NewbieRotate:
            return "NewbieRotate";
    }
    return "?";
}

// Each string is the key for its class, so renaming a class must leave the string as the templates
// have it.
void RegisterPlayComponents() {
    eng::ComponentRegistry::add<GameManager>("GameManager");
    eng::ComponentRegistry::add<TM_Test>("TM_Test");
    eng::ComponentRegistry::add<AddItem_Anim>("AddItem_Anim");
    eng::ComponentRegistry::add<AddItem_Anim_2>("AddItem_Anim_2");
    eng::ComponentRegistry::add<AddStar_Anim>("AddStar_Anim");
    eng::ComponentRegistry::add<AddStar_Anim_2>("AddStar_Anim_2");
    eng::ComponentRegistry::add<Cube_DieAnim>("Cube_DieAnim");
    eng::ComponentRegistry::add<Scale_Anim>("Scale_Anim");
}
