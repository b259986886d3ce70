#pragma once
// Helpers of the first level's tutorial; the steps themselves run in the play panel (UI_Play's
// *_Newbie functions, defined in tutorial.cpp).
#include <optional>
#include <string>

namespace eng {
class GameObject;
}
class TM_Box;
class TM_Board;

// The heading window of a turn step: whole degrees "min/max". nullopt for any other text.
struct NewbieRange {
    int min = 0;
    int max = 0;
};
std::optional<NewbieRange> ParseNewbieRange(const std::string& text);

// The cabinet's heading in degrees, [0, 360): its world turn about the up axis.
float CabinetHeading(const eng::GameObject* cabinetRoot);
bool IsHeadingInRange(float heading, const NewbieRange& range);

// Box number b: box (b mod boxLength) of cabinet layer (b div boxLength); nullptr when absent.
TM_Box* NewbieBox(const eng::GameObject* cabinetRoot, int b, int boxLength);
// Board index i: child i of the board row; nullptr when absent.
TM_Board* NewbieBoard(const eng::GameObject* boardRow, int i);

// Text keys of the instruction banner, by step kind (empty for an unknown kind).
std::string NewbieTipKey(int type);
