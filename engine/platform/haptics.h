#pragma once
// Haptic feedback: named patterns played on a haptics device.
//
// Phones have a haptics package with named patterns plus the device's own plain vibration; the desktop
// has neither, so the default device records what it was asked to play and the automation driver prints
// it (take_played). A browser build would put navigator.vibrate behind the same interface.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/bounded_log.h"

namespace eng {

enum class HapticPattern {
    DeviceVibrate,  // the device's plain vibration
    Vibrate,        // the haptics package's default vibration
    Selection,      // selection tick
    Success,
    Warning,
    Failure,
    LightImpact,
    MediumImpact,
    HeavyImpact,
};

// "vibrate", "selection", "light_impact", ... (what the driver prints).
std::string_view haptic_name(HapticPattern p);
std::optional<HapticPattern> haptic_from_name(std::string_view name);

class HapticsDevice {
public:
    virtual ~HapticsDevice() = default;
    virtual void play(HapticPattern pattern) = 0;
    // Patterns played since the last call, in order. Devices that cannot tell return nothing.
    virtual std::vector<HapticPattern> take_played() { return {}; }
};

// Plays nothing, remembers everything (desktop and tests).
class RecordingHaptics : public HapticsDevice {
public:
    void play(HapticPattern pattern) override { played_.push(pattern); }
    std::vector<HapticPattern> take_played() override;

private:
    BoundedLog<HapticPattern> played_;  // the newest since the last take_played()
};

// The process's haptics device; a RecordingHaptics until set_haptics() installs another.
HapticsDevice& haptics();
// Installs DEVICE (nullptr puts a fresh recording device back).
void set_haptics(std::unique_ptr<HapticsDevice> device);

}  // namespace eng
