#pragma once
// The eight configuration tables: their records and root types, as the JSON files under Config/ hold them.
// Each record lists its fields for the JSON mapper (json_mapper.h); a field a record omits stays zero.
#include <string>
#include <utility>
#include <vector>

// One level; looked up by `level`.
struct LevelData {
    int mode = 0;                // game mode; carried, not read
    int level = 0;               // level number from 1; the lookup key
    int type = 0;                // 0 fixed layout, 1 tutorial layout, 10 random layout
    int levelTime = 0;           // seconds on the level timer
    int triesNum = 0;            // carried, not read
    double modelScale = 0;       // carried, not read
    int cabinetID = 0;           // CabinetData.id of the level's cabinet
    std::string modelIDs{};      // model ids joined by "/"
    int boardNum = 0;            // boards shown in the level
    std::string scene{};         // carried, not read
    int passAwardType = 0;       // carried, not read
    std::string passAwardNum{};  // carried, not read

    template <class V>
    void fields(V&& v) {
        v("mode", mode), v("level", level), v("type", type), v("levelTime", levelTime);
        v("triesNum", triesNum), v("modelScale", modelScale), v("cabinetID", cabinetID);
        v("modelIDs", modelIDs), v("boardNum", boardNum), v("scene", scene);
        v("passAwardType", passAwardType), v("passAwardNum", passAwardNum);
    }
};

// One cabinet: the turning stand of stacked box layers; looked up by `id`.
struct CabinetData {
    int id = 0;
    double speed = 0;           // turn per pixel of horizontal drag
    int layerNum = 0;           // box layers stacked
    double boxHeight = 0;       // vertical spacing between layers
    double radius = 0;          // carried, not read
    std::string prefabPath{};   // layer template, instanced once per layer
    double cameraSize = 0;      // camera field of view in degrees
    double cameraDistance = 0;  // camera z
    double cameraY = 0;         // camera y

    template <class V>
    void fields(V&& v) {
        v("id", id), v("speed", speed), v("layerNum", layerNum), v("boxHeight", boxHeight);
        v("radius", radius), v("prefabPath", prefabPath), v("cameraSize", cameraSize);
        v("cameraDistance", cameraDistance), v("cameraY", cameraY);
    }
};

// One goods model; looked up by `id`.
struct ModelData {
    int id = 0;
    std::string type{};    // category as decimal text ("4"); random layouts skip category 0
    int initNum = 0;       // 1 = unlocked for a new player
    int maxNum = 0;        // carried, not read
    std::string sprite{};  // carried, not read
    std::string prefab{};  // template of the model's 3D object

    template <class V>
    void fields(V&& v) {
        v("id", id), v("type", type), v("initNum", initNum), v("maxNum", maxNum);
        v("sprite", sprite), v("prefab", prefab);
    }
};

// One tutorial step; ids run 1, 2, 3 ... without gaps.
struct NewbieData {
    int id = 0;
    int type = 0;               // step kind 0 to 4
    int boxID_01 = 0;           // box for kinds 0, 1, 3
    int modelIndex_01 = 0;      // slot for kinds 0, 1, 3
    int boardID_2 = 0;          // board for kinds 2, 4
    std::string rotateRange_3;  // "min/max" heading in degrees for kind 3

    template <class V>
    void fields(V&& v) {
        v("id", id), v("type", type), v("boxID_01", boxID_01), v("modelIndex_01", modelIndex_01);
        v("boardID_2", boardID_2), v("rotateRange_3", rotateRange_3);
    }
};

// A rival name of the rank list.
struct NameData {
    int id = 0;
    std::string name{};

    template <class V>
    void fields(V&& v) {
        v("id", id), v("name", name);
    }
};

// A rival avatar of the rank list.
struct HandData {
    int id = 0;
    std::string sprite{};  // picture resource path

    template <class V>
    void fields(V&& v) {
        v("id", id), v("sprite", sprite);
    }
};

struct ShopData {
    int id = 0;
    std::vector<int> itemTypes;
    std::vector<std::string> itemNums;
    int isHot = 0;
    int tagType = 0;
    std::string tagInfo{};
    std::string info{};

    template <class V>
    void fields(V&& v) {
        v("id", id), v("itemTypes", itemTypes), v("itemNums", itemNums), v("isHot", isHot);
        v("tagType", tagType), v("tagInfo", tagInfo), v("info", info);
    }
};

struct SignInData {
    int id = 0;
    std::vector<int> itemType;
    std::vector<std::string> num;

    template <class V>
    void fields(V&& v) {
        v("id", id), v("itemType", itemType), v("num", num);
    }
};

// Root types, one per file.
struct LevelConfig {
    std::vector<LevelData> levels;
    template <class V>
    void fields(V&& v) {
        v("levels", levels);
    }
};
struct ModelConfig {
    std::vector<ModelData> model;
    template <class V>
    void fields(V&& v) {
        v("model", model);
    }
};
struct ShopConfig {
    std::vector<ShopData> freejewel;
    std::vector<ShopData> freegold;
    template <class V>
    void fields(V&& v) {
        v("freejewel", freejewel), v("freegold", freegold);
    }
};
struct SignInConfig {
    std::vector<SignInData> signin;
    template <class V>
    void fields(V&& v) {
        v("signin", signin);
    }
};
struct NameConfig {
    std::vector<NameData> names;
    template <class V>
    void fields(V&& v) {
        v("names", names);
    }
};
struct HandConfig {
    std::vector<HandData> hands;
    template <class V>
    void fields(V&& v) {
        v("hands", hands);
    }
};
struct NewbieConfig {
    std::vector<NewbieData> newbies;
    template <class V>
    void fields(V&& v) {
        v("newbies", newbies);
    }
};
struct CabinetConfig {
    std::vector<CabinetData> cabinets;
    template <class V>
    void fields(V&& v) {
        v("cabinets", cabinets);
    }
};

// Per-level cache: the level being played. Reset when a level starts; never persisted.
struct StageCache {
    int modeid = 1;
    int stageid = 1;
    int star = 0;       // stars earned so far in this level
    float subTime = 0;  // seconds of level time used so far

    void reset() { modeid = 1, stageid = 1, star = 0, subTime = 0; }
    void SubTime(float t) { subTime += t; }
};

// Model-type table: category -> model ids of that category in file order; categories in order of first
// appearance in the model table.
class TypeModelDict {
public:
    void clear() { entries_.clear(); }
    bool empty() const { return entries_.empty(); }
    size_t size() const { return entries_.size(); }
    // The list of a category, created empty at the end when new.
    std::vector<int>& list(int category) {
        for (auto& e : entries_)
            if (e.first == category) return e.second;
        return entries_.emplace_back(category, std::vector<int>{}).second;
    }
    const std::vector<int>* find(int category) const {
        for (auto& e : entries_)
            if (e.first == category) return &e.second;
        return nullptr;
    }
    std::vector<int> keys() const {
        std::vector<int> k;
        for (auto& e : entries_) k.push_back(e.first);
        return k;
    }
    auto begin() { return entries_.begin(); }
    auto end() { return entries_.end(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    std::vector<std::pair<int, std::vector<int>>> entries_;
};
