/*
 * Reads and writes which level chests the player has opened; without a save store nothing counts
 * as opened and writes are dropped.
 */
#include "game/ui/ui_main_chest.h"

#include <string>

#include "engine/prefs/prefs.h"
#include "game/data/user_data.h"

namespace MainChest {

int GetDrawLevelChestNum() {
    eng::PrefsStore* s = UserData::Store();
    return s ? s->get_int("DrawLevelChestNum", 0) : 0;
}

bool IsDrawLevelChest(int k) {
    eng::PrefsStore* s = UserData::Store();
    return s && s->get_int("IsDrawLevelChest_" + std::to_string(k), 0) == 1;
}

void SetIsDrawLevelChest(int k, int flag) {
    eng::PrefsStore* s = UserData::Store();
    if (!s) return;
    s->set_int("IsDrawLevelChest_" + std::to_string(k), flag);
    // Marking the same chest again can't skip one: at count 2, marking chest 2 moves the count to
    // 3, and a repeat changes nothing.
    if (flag == 1 && k == GetDrawLevelChestNum()) s->set_int("DrawLevelChestNum", k + 1);
}

}  // namespace MainChest
