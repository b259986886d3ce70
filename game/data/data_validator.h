#pragma once
// Checks the shipped data before it reaches a player: the eight configuration tables, their cross
// references, the fill rules' needs, the tutorial against level 1, and the language files.
// One line per problem ("error: file:line:column: message" or "warning: ..."), then a summary line.
//
// The difficulty check deals and solves levels, which is the gameplay area's work: the caller hands it in
// as a callable (ValidateOptions::checkDifficulty), and the validator only reports what it measures.
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "game/data/config_records.h"
#include "game/data/game_tools.h"

// What a puzzle is made of, whatever goods it shows: cabinet layout, seeded boxes, kinds, boards.
struct PuzzleShape {
    std::string layer;  // layer template
    int layers = 0, boxes = 0, seeded = 0, kinds = 0, boards = 0, type = 0;
    bool operator==(const PuzzleShape&) const = default;
};

// One level dealt and solved many times, as the difficulty check reports it.
struct LevelDifficulty {
    int deals = 0;              // deals measured
    int unsolved = 0;           // deals without a winning line
    double pressureP95 = 0;     // time pressure at the 95th percentile
    double maxPressureP95 = 0;  // the bound it must not exceed
    PuzzleShape shape;
};

// Measures one level on its cabinet. nullopt with *error set (naming the file) when the cabinet's
// template cannot be read.
using LevelDifficultyCheck = std::function<std::optional<LevelDifficulty>(
    const std::filesystem::path& assetsRoot, const LevelData& level, const CabinetData& cabinet,
    const ModelConfig& models, std::string* error)>;

struct ValidateOptions {
    // Templates and pictures named by the tables (models, cabinet layers, avatars). A missing one is a
    // warning while the scene templates are still being authored; set true to make it an error.
    bool missingTemplateIsError = false;
    bool checkTables = true;     // the eight tables and their references
    bool checkAssets = true;     // templates, sprites, sound descriptions and settings
    bool checkLanguages = true;  // the language files
    // Deal and solve every level (a few seconds) with this measure: fail a level whose time pressure is
    // too high, warn on two levels in a row that deal the same puzzle. Empty: no difficulty check.
    LevelDifficultyCheck checkDifficulty = nullptr;
    // Hand the templates and sprites that check sound to the engine's caches of parsed files, so that
    // the game loads them without parsing them again (start-up, checking the game's own assets folder).
    bool keepParsed = false;
};

// Validates the data under the engine's assets folder. Returns 0 when there is no error, 1 otherwise.
int ValidateData(std::ostream& out);
int ValidateData(std::ostream& out, const std::filesystem::path& assetsRoot, ValidateOptions options = {});

// The checks as the game runs them at start-up: every check of validate but the difficulty curve, a
// missing template named by a table only a warning, nothing printed; when ASSETSROOT is the engine's
// assets folder, the templates and sprites it parsed are kept for loading. Every error found, in report
// order; empty when the data is sound.
std::vector<DataError> CheckTables(const std::filesystem::path& assetsRoot);
