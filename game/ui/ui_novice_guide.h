#pragma once
// UI_NoviceGuide: a guide card shown over play. Init pauses the game; its close button closes the card
// and play goes on. No flow of the game opens it on its own; it is kept for guide cards added later.
#include "engine/core/handle.h"
#include "game/ui/ui_parent.h"

class UI_NoviceGuide : public UIParent {
public:
    eng::Ref<eng::GameObject> m_Close_Btn_Obj;

    void OpenPanel() override { UIParent::OpenPanel(); }
    void ClosePanel(bool isAnim) override { UIParent::ClosePanel(isAnim); }
    void Init(int _type);
    void OnClick_Close_Btn();

protected:
    void awake() override;
};
