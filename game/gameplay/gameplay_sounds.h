#pragma once
// The three game sounds of picking and placing, played on the music controller's sound object at volume 1.
// Nothing plays when there is no music controller (tools, tests without one).
namespace gameplay_sounds {
void PickUp();
void PutDown();
void PutDownSuccess();
}  // namespace gameplay_sounds
