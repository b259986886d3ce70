#pragma once
// Panel identifiers. A panel's identifier name is also the name of its object and of its template
// ("Prefabs/UI/" + name).
#include <string>

enum class UIID : int {
    UI_None = 0,
    UI_Main = 1,
    UI_Top = 2,
    UI_Play = 3,
    UI_Setting = 4,
    UI_Loading = 5,
    UI_Win = 6,
    UI_Fail = 7,
    UI_Relive = 8,
    UI_Prompt = 9,
    UI_BuyProp = 10,
    UI_AddPower = 11,
    UI_OpenChest = 12,
    UI_Shop = 13,
    UI_Pause = 14,
    UI_NoviceGuide = 15,
    UI_Rate = 16,
    UI_Rank = 18,
};

constexpr int kUIIDSlots = 19;  // one slot for every value from 0 to the highest identifier

// The identifier's name ("UI_Main"); the empty text for a value with no identifier (17).
const char* UIIDName(int value);
inline const char* UIIDName(UIID id) {
    return UIIDName(static_cast<int>(id));
}
// The identifier with this name, or UI_None.
UIID UIIDFromName(const std::string& name);
