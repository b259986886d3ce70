#pragma once
// What the app wires for the presentation services: the mixer's lifetime and the driver's views of what
// sounded, what vibrated and which language and music are on.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_device.h"

// Opens the mixer (headless: the null backend; windowed: the default output, else the null backend),
// installs it for AudioSource and hooks it into the frame loop and the application pause. The listener
// volume starts at 1. Call at every game start, in the run's engine context.
void StartServicesAudio(eng::AudioOutput output);
// Uninstalls and closes the mixer; call after the scene is cleared, before the context goes. Harmless when
// none is open.
void StopServicesAudio();

// Driver `haptics`: one JSON line {"haptics":["light_impact", ...]} of the patterns played since the
// last call.
std::string TakeHapticsLine();
// Driver `sounds`: one JSON line {"sounds":["Audio/PickUp", ...]} of the clips started since the last call.
std::string TakeSoundsLine();
// Fields for the driver's `state` line: language number and name, the two switches, whether music is
// playing and which track.
nlohmann::json ServicesState();
