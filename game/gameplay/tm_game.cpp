/*
 * Builds a level in the scene and tells whether it has been cleared. OnCreateLevel looks up the
 * level and cabinet records; OnCreateBox then replaces the old layers, numbers the boxes, sets the
 * camera and fills the boxes by the level's type. OnCreateBoards comes last, because the board row
 * is placed by that camera. Two of the fill rules go through a seed array whose slots are
 * exchanged between boxes, and all three end in CreateModel. levelData, cabinetData and boxList
 * carry the state from step to step, and the win test reads boxList and the boards.
 */
#include "game/gameplay/tm_game.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/assets/template.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/parse.h"
#include "engine/core/random.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "game/data/static_data.h"
#include "game/data/ui_config.h"
#include "game/data/user_data.h"
#include "game/gameplay/tm_board.h"
#include "game/gameplay/tm_box.h"
#include "game/gameplay/tm_box_manager.h"
#include "game/gameplay/tm_game_tra.h"
#include "game/gameplay/tm_model.h"
#include "game/services/game_services.h"

eng::Ref<TM_Game> TM_Game::instance;

void TM_Game::load(const nlohmann::json& fields, eng::LoadContext& ctx) {
    ctx.read(fields, "outlineColor", outlineColor);
    ctx.read(fields, "outlineWidth", outlineWidth);
    ctx.read(fields, "boardWidth", boardWidth);
    ctx.read(fields, "m_Prop_Sprites", m_Prop_Sprites);
    ctx.read(fields, "m_AddPropAnim_Prefabs", m_AddPropAnim_Prefabs);
    ctx.read(fields, "m_SubPowerAnim_Prefab", m_SubPowerAnim_Prefab);
    ctx.read(fields, "m_SubCoolTimeAnim_Prefab", m_SubCoolTimeAnim_Prefab);
    ctx.read(fields, "m_AddGoldAnim_Prefab", m_AddGoldAnim_Prefab);
    ctx.read(fields, "m_SubAddLevelTimeAnim_Prefab", m_SubAddLevelTimeAnim_Prefab);
    ctx.read(fields, "m_Board_Prefab", m_Board_Prefab);
}

void TM_Game::awake() {
    // The first builder to wake keeps the instance; a later one destroys itself and leaves the
    // running level alone.
    if (instance && instance != this) {
        eng::GameObject::destroy(this);
        return;
    }
    instance = this;
}

// ---- Choosing the level ----

int TM_Game::ChooseLevelNumber(int r, int n) {
    if (r <= n) return r;
    int level;
    // The draw covers 3 to n - 1, so n = 10 gives 3 to 9. It needs two candidates or more to end,
    // as one of them may be the previous pick. With n = 4 only level 3 is left, and with n = 3 or
    // less the answer is n.
    if (n - 3 >= 2) {
        do level = eng::random().range(3, n);
        while (level == StaticData::lastRandomLevel);
    } else {
        level = n - 3 == 1 ? 3 : n;  // too few layouts to avoid a repeat
    }
    StaticData::lastRandomLevel = level;
    return level;
}

void TM_Game::OnCreateLevel() {
    OnCreateLevel(UserData::GetRecentLevel());
}

void TM_Game::OnCreateLevel(int playerLevel) {
    // Cleared first so that a failed lookup cannot leave the last level's records in place. The
    // return for a missing level also comes before anything in the scene is torn down.
    levelData = nullptr;
    cabinetData = nullptr;
    const int n = static_cast<int>(UI_Config::levelConfig.levels.size());
    const int level = ChooseLevelNumber(playerLevel, n);
    levelData = UI_Config::GetLevelData(level);
    if (!levelData) {
        eng::log_warning("level builder: no level " + std::to_string(level) + " in the level table");
        return;
    }
    cabinetData = UI_Config::GetCabinetData(levelData->cabinetID);
    levelTime = levelData->levelTime;
    if (!cabinetData) {
        eng::log_error("level builder: level " + std::to_string(level) + " names cabinet " +
                       std::to_string(levelData->cabinetID) + ", which the cabinet table lacks");
        return;
    }
    OnCreateBox();
    OnCreateBoards();
}

// ---- Cabinet, camera, fill ----

void TM_Game::OnCreateBox() {
    boxList.clear();
    TM_GameTra* tra = TM_GameTra::instance;
    eng::GameObject* root = tra ? tra->m_Box_Tra.get() : nullptr;
    if (!root || !cabinetData) return;
    // Running from the last child down keeps the indexes still to visit valid even if a destroyed
    // child leaves the list at once.
    for (int i = root->transform().child_count() - 1; i >= 0; --i)
        eng::GameObject::destroy(root->transform().child(i)->game_object());

    boxSpacing_Y = static_cast<float>(cabinetData->boxHeight);
    const int layers = cabinetData->layerNum;
    for (int i = 0; i < layers; ++i) {
        eng::GameObject* layer = UI_Config::LoadObj(cabinetData->prefabPath, root);
        if (!layer) return;  // the loader has logged the template and why
        layer->set_active(true);
        auto* manager = layer->get_component<TM_BoxManager>();
        if (!manager) {
            eng::log_error("level builder: " + cabinetData->prefabPath + " has no TM_BoxManager");
            return;
        }
        // The layers are centred on height 0 with the first on top: three layers of boxHeight 2
        // stand at 2, 0 and -2.
        const float y = static_cast<float>(cabinetData->boxHeight) * (layers - 1) * 0.5f - boxSpacing_Y * i;
        manager->Init({0, y, 0});
        for (const auto& box : manager->m_Box_Obj_Tra) boxList.push_back(box);
    }
    // Numbers run on across the layers, which makes a box's boxID its index in boxList. This has
    // to precede the fill, since Init destroys the models in a box.
    for (int k = 0; k < static_cast<int>(boxList.size()); ++k)
        if (TM_Box* box = BoxAt(k)) box->Init(k);

    PlaceCamera();

    const int boxNum = static_cast<int>(boxList.size());
    // Type 1 is filled only when the record's own level number is 1. A type with no branch here
    // leaves the boxes empty.
    if (levelData->type == 0)
        OnCreateModel_0(boxNum);
    else if (levelData->type == 1 && levelData->level == 1)
        OnCreateModel_1(boxNum);
    else if (levelData->type == 10)
        OnCreateModel_Random(boxNum);
}

float TM_Game::ViewForScreen(float cameraSize, float width, float height) {
    float fov = cameraSize;
    // A 1080 by 2400 screen has a ratio of 2.22 and a factor of 2400 * 0.5 / 1080 = 1.11, so a
    // cameraSize of 40 becomes 44.4. At exactly 2:1 the factor would be 1, so the view does not
    // jump at the limit. The width test keeps a zero width out of the division.
    if (width > 0 && height / width > 2.0f) fov *= height * 0.5f / width;
    return fov;
}

// The cabinet's camera, from its table row: the field of view (widened on screens taller than 2:1) and
// the position (x kept, the table's height and distance). The rows are framed for the play screen: on
// 9:16 to 9:21 each cabinet stands between the play header and the board row (tests/game/play's layout
// test measures it).
void TM_Game::PlaceCamera() {
    const float w = static_cast<float>(eng::screen().width), h = static_cast<float>(eng::screen().height);
    viewSpacingAt1080 = ViewForScreen(static_cast<float>(cabinetData->cameraSize), w, h);
    eng::Camera* cam = UI_Config::MainCamera();
    if (!cam) return;
    cam->field_of_view = viewSpacingAt1080;
    eng::Transform& ct = cam->transform();
    ct.set_position({ct.position().x, static_cast<float>(cabinetData->cameraY),
                     static_cast<float>(cabinetData->cameraDistance)});
}

// Every mesh of the cabinet's layers but the goods, whose bounds are read from the mesh descriptors
// (built once per descriptor).
bool TM_Game::CabinetBounds(float* radius, float* yMin, float* yMax, float* front) const {
    TM_GameTra* tra = TM_GameTra::instance;
    eng::GameObject* root = tra ? tra->m_Box_Tra.get() : nullptr;
    if (!root) return false;
    static std::map<std::string, std::pair<eng::vec3, eng::vec3>, std::less<>> meshBounds;
    const eng::mat4 toRoot = root->transform().world_to_local();
    bool any = false;
    float r = 0, lo = 0, hi = 0, face = 0;
    const eng::GameObject* box0 = boxList.empty() ? nullptr : boxList[0].get();
    for (int i = 0; i < root->transform().child_count(); ++i) {
        eng::GameObject* layer = root->transform().child(i)->game_object();
        if (layer->is_destroyed()) continue;
        for (eng::MeshRenderer* mr : layer->get_components_in_children<eng::MeshRenderer>()) {
            bool isGoods = false, inBox0 = false;
            // Climbs from the renderer to its layer: a TM_Model on the way marks the mesh as
            // goods, and passing box 0 makes it count for front.
            for (eng::GameObject* o = mr->game_object(); o && o != layer && !isGoods; o = o->parent()) {
                isGoods = o->get_component<TM_Model>() != nullptr;
                inBox0 = inBox0 || o == box0;
            }
            if (isGoods) continue;
            auto it = meshBounds.find(mr->mesh());
            if (it == meshBounds.end()) {
                const auto mesh = eng::mesh_from_descriptor(mr->mesh(), nullptr);
                const auto b = mesh ? std::pair(mesh->bounds_min(), mesh->bounds_max())
                                    : std::pair(eng::vec3(0), eng::vec3(0));
                it = meshBounds.emplace(mr->mesh(), b).first;
            }
            const auto [bMin, bMax] = it->second;
            // Equal corners mean there was no mesh or it has no extent; counting it would pull the
            // bounds towards that object's origin.
            if (bMin == bMax) continue;
            const eng::mat4 m = toRoot * mr->transform().local_to_world();
            // Each bit of corner picks the low or high end of one axis: corner 5, binary 101, is
            // max x, min y, max z. All eight are needed because, once rotated, any of them can be
            // the outermost.
            for (int corner = 0; corner < 8; ++corner) {
                const eng::vec3 q{corner & 1 ? bMax.x : bMin.x, corner & 2 ? bMax.y : bMin.y,
                                  corner & 4 ? bMax.z : bMin.z};
                const eng::vec3 p = eng::vec3(m * eng::vec4(q, 1));
                r = std::max(r, std::sqrt(p.x * p.x + p.z * p.z));
                if (inBox0) face = std::max(face, -p.z);
                // The first point seeds lo and hi, because 0 may lie outside the cabinet's height
                // range. r can start at 0, as a distance is never negative.
                lo = any ? std::min(lo, p.y) : p.y;
                hi = any ? std::max(hi, p.y) : p.y;
                any = true;
            }
        }
    }
    if (!any) return false;
    *radius = r;
    *yMin = lo;
    *yMax = hi;
    if (front) *front = face;
    return true;
}

// An entry that cannot be read becomes -1 instead of being dropped, so "4/x/7" gives 4, -1, 7. The
// position matters: the fill rules derive the box, or the box and slot, from the index.
std::vector<int> TM_Game::ParseModelIDs(const LevelData& _level) {
    std::vector<int> ids;
    const std::string& text = _level.modelIDs;
    if (text.empty()) return ids;
    size_t start = 0;
    while (true) {
        const size_t end = std::min(text.find('/', start), text.size());
        const std::string entry = text.substr(start, end - start);
        const std::optional<int> id = eng::parse_int(entry);
        if (!id)
            eng::log_error("level builder: level " + std::to_string(_level.level) + ": modelIDs entry \"" +
                           entry + "\" is not a number; the slot stays empty");
        ids.push_back(id.value_or(-1));
        if (end >= text.size()) break;
        start = end + 1;
    }
    return ids;
}

void TM_Game::OnCreateModel_0(int _boxNum) {
    isFirst = true;
    std::vector<int> ids = ParseModelIDs(*levelData);
    // One id stands for a whole box here, so ids beyond the number of boxes are cut off.
    if (static_cast<int>(ids.size()) > _boxNum) ids.resize(_boxNum);
    modelIDList = ids;
    FillSeeded(_boxNum);
    isFirst = false;
}

void TM_Game::OnCreateModel_1(int _boxNum) {
    isFirst = true;
    modelIDList = ParseModelIDs(*levelData);
    for (int k = 0; k < _boxNum; ++k)
        for (int s = 0; s < 3; ++s) {
            // Three entries belong to a box, so box 2, slot 1 reads entry 7. A missing entry or a
            // -1 creates no model.
            const size_t e = static_cast<size_t>(3 * k + s);
            if (e < modelIDList.size() && modelIDList[e] != -1) CreateModel(k, s, modelIDList[e]);
        }
    isFirst = false;
}

void TM_Game::OnCreateModel_Random(int _boxNum) {
    // Loaded once and then kept; each random fill shuffles its lists further from the order the
    // last one left.
    if (typeModelDict.empty()) UI_Config::OnInit_ModelConfig(typeModelDict);
    modelIDList = RandomModelIDs(typeModelDict, _boxNum);
    isFirst = true;
    FillSeeded(_boxNum);
    isFirst = false;
}

// Uses up one shuffled type before turning to the next: for 10 boxes, a first type with 6 ids
// gives all 6 and a second with 8 gives 4. Type 0 is left out. If the ids run out the result is
// shorter than _boxNum, and SeedArray leaves the rest at -1.
std::vector<int> TM_Game::RandomModelIDs(TypeModelDict& _dict, int _boxNum) {
    std::vector<int> ids;
    std::vector<int> keys;
    for (int key : _dict.keys())
        if (key != 0) keys.push_back(key);
    OnRandomList(keys);
    int remaining = _boxNum;
    for (int key : keys) {
        if (remaining <= 0) break;
        std::vector<int>& list = _dict.list(key);
        OnRandomList(list);
        const int take = std::min(remaining, static_cast<int>(list.size()));
        ids.insert(ids.end(), list.begin(), list.begin() + take);
        remaining -= take;
    }
    return ids;
}

void TM_Game::FillSeeded(int _boxNum) {
    const std::vector<int> seed = SeedArray(modelIDList, _boxNum);
    for (int k = 0; k < _boxNum; ++k)
        for (int s = 0; s < 3; ++s)
            if (seed[3 * k + s] != -1) CreateModel(k, s, seed[3 * k + s]);
}

// Each id starts as three copies in its own box, and the exchanges only move copies, so the number
// of each id never changes. For ids 5 and 8 the array goes from 5 5 5, 8 8 8 to 5 5 8, 8 8 5 after
// slot 2 and to 5 8 8, 8 5 5 after slot 1. Slot 0 keeps its own id, so with distinct ids and two
// boxes or more no box is dealt three equal models.
std::vector<int> TM_Game::SeedArray(const std::vector<int>& _modelIDList, int _boxNum) {
    std::vector<int> boxIndex(_boxNum);
    for (int k = 0; k < _boxNum; ++k) boxIndex[k] = k;
    std::vector<int> seed(3 * _boxNum, -1);
    for (int k = 0; k < _boxNum && k < static_cast<int>(_modelIDList.size()); ++k)
        seed[3 * k] = seed[3 * k + 1] = seed[3 * k + 2] = _modelIDList[k];
    SwapBetweenBoxes(seed, boxIndex, 2);
    SwapBetweenBoxes(seed, boxIndex, 1);
    return seed;
}

// A light shuffle in place of n / 2 random swaps: five items get two swaps, so at least one stays
// where it was, and a single item is left alone.
std::vector<int>& TM_Game::OnRandomList(std::vector<int>& _idList) {
    const int n = static_cast<int>(_idList.size());
    for (int i = 0; i < n / 2; ++i) {
        const int a = eng::random().range(0, n);
        const int b = eng::random().range(0, n);
        std::swap(_idList[a], _idList[b]);
    }
    return _idList;
}

std::vector<int>& TM_Game::SwapBetweenBoxes(std::vector<int>& arr, std::vector<int>& list, int s) {
    const int n = static_cast<int>(list.size());
    if (n < 2) return arr;  // a lone box has nobody to trade with
    OnRandomList(list);
    auto swap_slots = [&](int a, int b) { std::swap(arr[3 * list[a] + s], arr[3 * list[b] + s]); };
    for (int k = 0; k < n - 1; k += 2) swap_slots(k, k + 1);
    // With an odd count the last box has no partner yet, so it trades with one that has already
    // traded. For n = 5 the pairs are 0-1, 2-3 and then 3-4, after which each of the five holds an
    // entry from another box.
    if (n % 2 == 1) swap_slots(n - 2, n - 1);
    return arr;
}

void TM_Game::CreateModel(int boxIndex, int slot, int id) {
    TM_Box* box = BoxAt(boxIndex);
    if (!box) return;
    const ModelData* data = UI_Config::GetModelData(id);
    if (!data) {
        eng::log_error("level builder: level " + std::to_string(levelData ? levelData->level : 0) +
                       " names model " + std::to_string(id) +
                       ", which the model table lacks; the slot stays empty");
        return;
    }
    eng::GameObject* obj = UI_Config::LoadObj(data->prefab);
    if (!obj) return;
    auto* model = obj->get_component<TM_Model>();
    if (!model) {
        eng::log_error("level builder: " + data->prefab + " has no TM_Model");
        eng::GameObject::destroy(obj);
        return;
    }
    // The slot only sets where the model starts; AddModelToBox picks the seat itself from the free
    // slots. The two agree when a box is filled from slot 0 upwards without a gap.
    model->Init(id, box->SlotLocalPosition(slot), box->ModelHolder());
    box->AddModelToBox(model);
}

// ---- Boards ----

void TM_Game::OnCreateBoards() {
    TM_GameTra* tra = TM_GameTra::instance;
    eng::GameObject* row = tra ? tra->m_Board_Tra.get() : nullptr;
    if (!row) return;
    if (viewBand.set)
        tra->PlaceBoardRow(UI_Config::MainCamera(), viewBand.floor, levelData->boardNum, boardWidth);
    else
        tra->PlaceBoardRow(UI_Config::MainCamera());
    eng::Transform& rt = row->transform();
    for (int i = 0; i < rt.child_count(); ++i) rt.child(i)->game_object()->set_active(false);
    const int num = levelData->boardNum;
    for (int i = 0; i < num; ++i) {
        // Boards already in the row are reused. A new one is loaded under the row, which raises
        // child_count, so the next index again falls just past the end.
        eng::GameObject* board = i < rt.child_count() ? rt.child(i)->game_object() : nullptr;
        if (!board) board = UI_Config::LoadObj(m_Board_Prefab, row);
        if (!board) return;
        board->set_active(true);
        // The row is centred on x = 0: four boards 1.05 apart stand at -1.575, -0.525, 0.525 and
        // 1.575.
        if (auto* b = board->get_component<TM_Board>())
            b->Init(i, {boardWidth * (1 - num) * 0.5f + boardWidth * i, 0, 0});
    }
    // Boards the level does not use stay hidden, and empty so nothing left on them blocks a win.
    for (int i = num; i < rt.child_count(); ++i)
        if (auto* b = rt.child(i)->game_object()->get_component<TM_Board>())
            b->Init(i, rt.child(i)->local_position());
}

// ---- Queries ----

TM_Box* TM_Game::BoxAt(int index) const {
    // Null also covers a box that has been destroyed and an object without a TM_Box, so code
    // looping over boxList has to test the result.
    if (index < 0 || index >= static_cast<int>(boxList.size())) return nullptr;
    eng::GameObject* o = boxList[index].get();
    return o ? o->get_component<TM_Box>() : nullptr;
}

std::vector<TM_Board*> TM_Game::Boards(bool include_inactive) const {
    std::vector<TM_Board*> out;
    TM_GameTra* tra = TM_GameTra::instance;
    eng::GameObject* row = tra ? tra->m_Board_Tra.get() : nullptr;
    if (!row) return out;
    for (int i = 0; i < row->transform().child_count(); ++i) {
        eng::GameObject* o = row->transform().child(i)->game_object();
        if (o->is_destroyed() || (!include_inactive && !o->active_self())) continue;
        if (auto* b = o->get_component<TM_Board>()) out.push_back(b);
    }
    return out;
}

// The flag works in opposite ways here: isComplete on a board blocks the win, while on a box it
// lets the box pass. A box without models passes too, so one leftover model in an unfinished box
// is enough to return false. Hidden boards are checked as well, which is why OnCreateBoards also
// runs Init on those the level does not use.
bool TM_Game::IsAllComplete() const {
    for (TM_Board* b : Boards(true))
        if (b->isComplete) return false;
    for (int k = 0; k < static_cast<int>(boxList.size()); ++k)
        if (TM_Box* box = BoxAt(k); box && !box->isComplete && box->ModelNumberInBox() > 0) return false;
    return true;
}

void TM_Game::OnGame_Relive() {
    GameServices::Current().GameRelive();
}
