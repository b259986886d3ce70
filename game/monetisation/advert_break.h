#pragma once
// The advert-break overlay shown for 2 s before a type 1 interstitial ("an advert is coming").
// The controller shows it and never hides it; the overlay hides itself `hideAfter` real seconds after it
// appears, by which time the interstitial covers the screen. While it is visible no interstitial starts.
#include "engine/core/component.h"

class AdvertBreak : public eng::Component {
public:
    float hideAfter = 2.5f;  // real seconds on screen

protected:
    void on_enable() override;
};
