#pragma once
// GameManager: holds the global game state that gates play input, the level timer and the boosters.
#include "engine/core/component.h"
#include "engine/core/handle.h"

enum class GameState { Init = 0, Playing = 1, Result = 2, Pause = 3 };

// Input mode of the play panel.
enum class MouseState {
    Free = 0,          // nothing held
    Select = 1,        // a model is held
    Newbie = 2,        // a tutorial step waits for a tap
    NewbieRotate = 3,  // a tutorial step waits for a turn
};

const char* GameStateName(GameState s);
const char* MouseStateName(MouseState s);

class GameManager : public eng::Component {
public:
    static eng::Ref<GameManager> instance;  // set at creation, reads null once it is destroyed

    GameState gameState = GameState::Init;

    // The state, or Init when there is no GameManager.
    static GameState State() {
        const GameManager* g = instance;
        return g ? g->gameState : GameState::Init;
    }
    static void SetState(GameState s) {
        if (GameManager* g = instance) g->gameState = s;
    }

protected:
    void awake() override { instance = this; }
};

// Template names of the play components: "GameManager", "TM_Test", "AddItem_Anim", "AddItem_Anim_2",
// "AddStar_Anim", "AddStar_Anim_2", "Cube_DieAnim", "Scale_Anim" (the play panel, "UI_Play", is
// registered with the interface: RegisterPlayPanels).
void RegisterPlayComponents();
