/*
 * Converts panel identifiers to names and back through one table indexed by the identifier's
 * value, so the order of the names must match the enum.
 */
#include "game/ui/uiid.h"

namespace {
const char* const kNames[kUIIDSlots] = {
    "UI_None",  "UI_Main",        "UI_Top",    "UI_Play",    "UI_Setting",  "UI_Loading",   "UI_Win",
    "UI_Fail",  "UI_Relive",      "UI_Prompt", "UI_BuyProp", "UI_AddPower", "UI_OpenChest", "UI_Shop",
    "UI_Pause", "UI_NoviceGuide", "UI_Rate",   "",           "UI_Rank",
};
}

const char* UIIDName(int value) {
    return value >= 0 && value < kUIIDSlots ? kNames[value] : "";
}

UIID UIIDFromName(const std::string& name) {
    // Slot 0 is skipped because UI_None is already the result for no match.
    for (int i = 1; i < kUIIDSlots; ++i)
        if (name == kNames[i]) return static_cast<UIID>(i);
    return UIID::UI_None;
}
