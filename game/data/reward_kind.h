#pragma once
// RewardKind: the kinds of reward the game credits, numbered as the tables, templates and saves number
// them. 0 to 4 are the reward kinds of the fly-ins (the index of TM_Game.m_Prop_Sprites and
// m_AddPropAnim_Prefabs); 2 to 4 are also the booster kinds of the save store, the chest pools and the
// purchase panel. Stars have no fly-in.
enum class RewardKind : int {
    Gold = 0,
    Power = 1,
    Hint = 2,
    Refresh = 3,
    Freeze = 4,  // CoolTime in every name and key
    Stars = 5,
};
inline constexpr int kFlyInRewardKinds = 5;  // Gold to Freeze

inline constexpr bool IsBooster(RewardKind kind) {
    return kind == RewardKind::Hint || kind == RewardKind::Refresh || kind == RewardKind::Freeze;
}

// The reward kind for a number read from data; false for a number that names none.
inline bool ToRewardKind(int value, RewardKind* kind) {
    if (value < static_cast<int>(RewardKind::Gold) || value > static_cast<int>(RewardKind::Stars))
        return false;
    *kind = static_cast<RewardKind>(value);
    return true;
}

// "gold", "power", "hint", "refresh", "freeze", "stars".
inline const char* RewardKindName(RewardKind kind) {
    switch (kind) {
        case RewardKind::Gold:
            return "gold";
        case RewardKind::Power:
            return "power";
        case RewardKind::Hint:
            return "hint";
        case RewardKind::Refresh:
            return "refresh";
        case RewardKind::Freeze:
            return "freeze";
        case RewardKind::Stars:
            return "stars";
    }
    return "?";
}
