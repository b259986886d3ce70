#pragma once
// Checks the shipped data before it reaches a player: the eight configuration tables, their cross
// references, the fill rules' needs, the tutorial against level 1, and the language files.
// One line per problem ("error: file:line:column: message" or "warning: ..."), then a summary line.
#include <filesystem>
#include <ostream>
#include <vector>

#include "game/data/game_tools.h"

struct ValidateOptions {
    // Templates and pictures named by the tables (models, cabinet layers, avatars). A missing one is a
    // warning while the scene templates are still being authored; set true to make it an error.
    bool missingTemplateIsError = false;
    bool checkLanguages = true;  // the language files too (start-up checks the tables alone)
    // Deal and solve every level (a few seconds): fail a level whose time pressure is too high, warn on
    // two levels in a row that deal the same puzzle.
    bool checkDifficulty = false;
};

// Validates the data under the engine's assets folder. Returns 0 when there is no error, 1 otherwise.
int ValidateData(std::ostream& out);
int ValidateData(std::ostream& out, const std::filesystem::path& assetsRoot, ValidateOptions options = {});

// The table checks as the game runs them at start-up: no language files, a missing template only a
// warning, nothing printed. Every error found, in report order; empty when the tables are sound.
std::vector<DataError> CheckTables(const std::filesystem::path& assetsRoot);
