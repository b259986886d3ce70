#pragma once
// The ease animation component that panels play when they open and close. Panels drive it through
// isReverse and Play(); the eased motions themselves are added by the toolkit's ease drivers, which derive
// from this class. Until a panel's template carries a driver, Play() has nothing to animate.
#include "engine/core/component.h"

class EasyAnimationTemplateMethod : public eng::Component {
public:
    bool isReverse = false;  // true plays the closing direction
    virtual void Play() {}
};
