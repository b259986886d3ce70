#pragma once
// The level chests opened so far, in the save store: "DrawLevelChestNum" counts them and
// "IsDrawLevelChest_<k>" (0 or 1) marks chest k opened. Marking the chest the count points at moves the
// count on. Shared by the main screen's chest display and the chest panel's claim.
namespace MainChest {
int GetDrawLevelChestNum();
bool IsDrawLevelChest(int k);
void SetIsDrawLevelChest(int k, int flag);
}  // namespace MainChest
