/*
 * Wires the card's close button, holds the game in Pause once Init runs, and on the tap hides the
 * card without animation and resumes play.
 */
#include "game/ui/ui_novice_guide.h"

#include "game/gameplay/game_manager.h"
#include "game/ui/ui_main_widgets.h"
#include "game/ui/ui_manager.h"

void UI_NoviceGuide::awake() {
    m_Close_Btn_Obj = FindWidget("m_Close_Btn_Obj");
    screen_widgets::OnClick(m_Close_Btn_Obj.get(), [this] { OnClick_Close_Btn(); });
}

void UI_NoviceGuide::Init(int) {
    GameManager::SetState(GameState::Pause);
}

void UI_NoviceGuide::OnClick_Close_Btn() {
    UIManager::CloseUI(game_object(), false);
    GameManager::SetState(GameState::Playing);
}
