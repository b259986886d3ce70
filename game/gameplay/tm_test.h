#pragma once
// TM_Test: the level-skip control for testing builds. Its next button ends the level as won without the
// win sequence: state Result, the win's power back, the next level number, and the play panel reopened on
// that level (GameServices::ReopenPlay).
#include "engine/core/component.h"

class TM_Test : public eng::Component {
public:
    void OnClick_Next_Btn();

protected:
    void start() override;  // wires the button on this object or its child "m_Next_Btn_Obj"
};
