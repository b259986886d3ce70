/*
 * Translates haptic patterns to text names and back through one table, and owns the process-wide
 * haptics device that haptics() hands out and set_haptics() replaces.
 */
#include "engine/platform/haptics.h"

#include <array>
#include <utility>

namespace eng {

namespace {

constexpr std::array<std::pair<HapticPattern, std::string_view>, 9> kNames = {{
    {HapticPattern::DeviceVibrate, "device_vibrate"},
    {HapticPattern::Vibrate, "vibrate"},
    {HapticPattern::Selection, "selection"},
    {HapticPattern::Success, "success"},
    {HapticPattern::Warning, "warning"},
    {HapticPattern::Failure, "failure"},
    {HapticPattern::LightImpact, "light_impact"},
    {HapticPattern::MediumImpact, "medium_impact"},
    {HapticPattern::HeavyImpact, "heavy_impact"},
}};

std::unique_ptr<HapticsDevice>& device_slot() {
    // Built on first use, so a call made during another file's static initialisation already finds
    // a device.
    static std::unique_ptr<HapticsDevice> device = std::make_unique<RecordingHaptics>();
    return device;
}

}  // namespace

std::string_view haptic_name(HapticPattern p) {
    for (const auto& [pattern, name] : kNames)
        if (pattern == p) return name;
    // Not a table name: haptic_from_name("unknown") gives nullopt, so this result does not convert
    // back.
    return "unknown";
}

std::optional<HapticPattern> haptic_from_name(std::string_view name) {
    for (const auto& [pattern, n] : kNames)
        if (n == name) return pattern;
    return std::nullopt;
}

std::vector<HapticPattern> RecordingHaptics::take_played() {
    return played_.take();
}

HapticsDevice& haptics() {
    return *device_slot();
}

void set_haptics(std::unique_ptr<HapticsDevice> device) {
    // Null installs a fresh recorder, which keeps haptics() free to dereference the slot. The
    // previous device is destroyed here, so references obtained earlier from haptics() dangle.
    device_slot() = device ? std::move(device) : std::make_unique<RecordingHaptics>();
}

}  // namespace eng
