#pragma once
// TM_Game: the level builder and the holder of the running level.
//
// OnCreateLevel picks the level record for the player's level (a random configured layout past the end
// of the table, never the previous random one), builds the cabinet layers under TM_GameTra.m_Box_Tra
// and numbers their boxes, points the camera, fills the boxes by the level's fill rule and lays out the
// board row. IsAllComplete is the win test.
//
// The play controller is built elsewhere; what a box or this builder must ask of it (one gold fly-in per
// coin of a completed box, the win test after a completion, the relive hand-over, the booster buttons the
// reward icons fly to) goes through the game's services (GameServices::Current()). LevelFlyIns is this
// builder's side of them: the reward fly-ins, the power-spend icon and the reward images.
//
// Choices where the rules leave room:
//  - boards beyond the level's boardNum are emptied when a level is built (they stay deactivated), so an
//    earlier level's parked model can never block the win test;
//  - past the end of a table with fewer than two layouts in [3, n) the pick takes the one there is, or
//    the last level when there is none (the draw would otherwise never end);
//  - a cabinet of fewer than two boxes exchanges nothing (there is no partner box);
//  - a modelIDs entry that is not a number, or names no model, is logged with the level and left empty;
//    an explicit list shorter than three entries per box leaves the missing slots empty.
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "game/data/config_records.h"

class TM_Box;
class TM_Board;
class FlyInService;
namespace eng {
class GameObject;
class LoadContext;
}  // namespace eng

class TM_Game : public eng::Component {
public:
    static eng::Ref<TM_Game> instance;  // reads null once the builder is destroyed
    static constexpr float kDefaultOutlineWidth = 3;
    static constexpr eng::vec4 kDefaultOutlineColor{1, 1, 1, 1};

    eng::vec4 outlineColor = kDefaultOutlineColor;      // outline of a held model
    float outlineWidth = kDefaultOutlineWidth;          // its width
    float viewSpacingAt1080 = 0;                        // field of view computed for the level
    float boardWidth = 1.05f;                           // distance between neighbouring boards
    std::vector<std::string> m_Prop_Sprites;            // reward icons by reward kind
    std::vector<std::string> m_AddPropAnim_Prefabs;     // reward fly-in templates by reward kind 0 to 4
    std::string m_SubPowerAnim_Prefab;                  // power-spend fly-in
    std::string m_SubCoolTimeAnim_Prefab;               // freeze fly-in
    std::string m_AddGoldAnim_Prefab;                   // gold-coin fly-in
    std::string m_SubAddLevelTimeAnim_Prefab;           // extra-time fly-in
    std::string m_Board_Prefab = "Prefabs/Game/Board";  // created when the row needs more boards
    bool isFirst = true;                                // true while a fill runs (no put-down sound)
    const LevelData* levelData = nullptr;               // level being played
    const CabinetData* cabinetData = nullptr;           // its cabinet
    int levelTime = 600;                                // seconds, from levelData
    std::vector<eng::Ref<eng::GameObject>> boxList;     // every box; index = boxID
    std::vector<int> modelIDList;                       // ids used by the fill rules
    TypeModelDict typeModelDict;                        // model type -> ids of that type
    float boxSpacing_Y = 0;                             // vertical distance between layers

    void OnCreateLevel();                 // for the player's current level
    void OnCreateLevel(int playerLevel);  // for a given player level number
    void OnCreateBox();
    void OnCreateModel_0(int _boxNum);
    void OnCreateModel_1(int _boxNum);
    void OnCreateModel_Random(int _boxNum);
    static std::vector<int>& OnRandomList(std::vector<int>& _idList);
    static std::vector<int>& SwapBetweenBoxes(std::vector<int>& _boxModelIDArray,
                                              std::vector<int>& _boxIndexList, int _index);
    // The deal without a scene (the fill rules below use them, and so does the level solver):
    // the seed array of the seeded fill (3 entries a box, -1 empty) after the slot 2 and slot 1
    // exchanges; the ids the random typed fill seeds (shuffling the dict's lists in place); a level's
    // modelIDs parsed ("x" entries logged and left -1).
    static std::vector<int> SeedArray(const std::vector<int>& _modelIDList, int _boxNum);
    static std::vector<int> RandomModelIDs(TypeModelDict& _dict, int _boxNum);
    static std::vector<int> ParseModelIDs(const LevelData& _level);
    bool IsAllComplete() const;
    void OnGame_Relive();  // hands a granted relive to the play panel (GameServices::GameRelive)
    // Reward fly-ins (tm_game_award.cpp): OnAddAwardAnim starts IOnAddAwardAnim on this builder; icons fly
    // from startPos to the reward's widget, and 0.7 s later the reward is credited (GameServices::Credit:
    // through the top bar when it is shown). type is a RewardKind number, 0 to 4.
    void OnAddAwardAnim(int type, int num, eng::vec3 startPos);
    eng::Routine IOnAddAwardAnim(int type, int num, eng::vec3 startPos);
    // The interface layer reward icons fly on: a screen-space canvas of its own under this node, drawn
    // above every panel, so icons show whichever panels open or close while they fly, and their burst
    // and scatter scale with the screen. Made on first use.
    eng::GameObject* AwardLayer();
    static constexpr int kAwardLayerSortingOrder = 100;  // above the panels, below the advert views
    static constexpr const char* kAwardLayerName = "m_AwardAnim_Tra";

    // The layout level for player level r in a table of n levels (r > n draws a random one, see above).
    static int ChooseLevelNumber(int r, int n);
    // Field of view for a cabinet's cameraSize on a screen: taller than 2:1 widens it in proportion.
    static float ViewForScreen(float cameraSize, float width, float height);

    // The part of the screen the play screen leaves the 3D scene, in normalised screen heights (-1 at
    // the bottom, +1 at the top): the cabinet stands below `top` (the play header's lower edge) and the
    // board row on `floor` (above the booster buttons). Unset, the board row keeps its place by the
    // camera.
    struct ViewBand {
        float top = 1, floor = -1;
        bool set = false;
    };
    ViewBand viewBand;
    // The bounds of the built cabinet about its axis (every box's collider, in the cabinet root's space):
    // false when nothing is built.
    // front: how far box 0's open face stands from the axis.
    bool CabinetBounds(float* radius, float* yMin, float* yMax, float* front = nullptr) const;

    TM_Box* BoxAt(int index) const;
    std::vector<TM_Board*> Boards(bool include_inactive = false) const;

    // Template fields: "outlineColor", "outlineWidth", "boardWidth", "m_Prop_Sprites",
    // "m_AddPropAnim_Prefabs", the four fly-in template paths and "m_Board_Prefab".
    void load(const nlohmann::json& fields, eng::LoadContext& ctx);

protected:
    void awake() override;

private:
    void PlaceCamera();
    void OnCreateBoards();
    void FillSeeded(int _boxNum);  // seed array, slot 2 then slot 1 exchanges, models
    void CreateModel(int box, int slot, int id);
    eng::Ref<eng::GameObject> awardLayer_;
};

// The level builder's fly-in service (over TM_Game::instance), installed by the scene builder: reward
// fly-ins while the builder is active (credited at once otherwise), the power-spend icon, reward images.
FlyInService& LevelFlyIns();
