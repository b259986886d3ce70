/*
 * Gives the class-level balance fields their storage and the values they hold when the process
 * starts. UI_Config reads several by name during start-up: the wipe switch, the fallback language
 * and the eight table paths. The strings may be built during dynamic initialisation, so a static
 * initialiser in another source file must not read them.
 */
#include "game/data/static_data.h"

#include "engine/core/context.h"

int StaticData::deleteall = 0;
// Must be 0 to 11, or LoadLang finds no name and leaves the texts as they are. ChooseLang also
// returns it for traditional Chinese locales such as "zh_TW".
int StaticData::defaultLang = 1;
int StaticData::startLevel = 1;
int StaticData::isOpen_Shop = 1;
int StaticData::isOpen_Rank = 1;
bool StaticData::isOpen = false;

int StaticData::startRank = 60000;
// The upper bound is exclusive, so one showing climbs 30 to 79 places.
IntPair StaticData::addRankScore = {30, 80};

float StaticData::modelSpeed = 1;
eng::vec3 StaticData::removeAnimBoard = {0, 0, -1};
float StaticData::removeAnimZBox = -2;
int StaticData::quickShakeType = 6;
int StaticData::longShakeType = 4;
float StaticData::mouseDistance = 5;
float StaticData::winRotateSpeed = 1.5f;
float StaticData::winRotateTime = 2;
// Takes no initialiser because -1 is part of its type; the start-up wipe assigns -1 again.
eng::RunValue<LastRandomLevelTag, int, -1> StaticData::lastRandomLevel;

int StaticData::startGold = 0;
int StaticData::startPower = 5;
int StaticData::maxPower = 5;
// Half an hour a point, so going from 0 to the cap of 5 takes 5 x 1800 = 9000 seconds.
int StaticData::powerRecoveryTime = 1800;
int StaticData::ADAddPower = 1;
int StaticData::buyAddPower = 5;
int StaticData::buyPowerPrice = 200;
int StaticData::levelExpendPower = 1;
int StaticData::passLevelAddPower = 1;

int StaticData::play_ModelGold = 3;
int StaticData::play_AddStar = 1;
const int StaticData::play_StarDoubleVar[4] = {3, 5, 7, 10};
int StaticData::starDoubleOpenLevel = 4;

int StaticData::startHintNum = 3;
int StaticData::unlockLevel_Hint = 1;
int StaticData::buyPrice_Hint = 100;
int StaticData::buyNum_Hint = 2;
int StaticData::startCoolTimeNum = 3;
int StaticData::coolTime = 10;
int StaticData::unlockLevel_CoolTime = 2;
int StaticData::buyPrice_CoolTime = 100;
int StaticData::buyNum_CoolTime = 2;
int StaticData::startRefreshNum = 3;
int StaticData::unlockLevel_Refresh = 1;
int StaticData::buyPrice_Refresh = 100;
int StaticData::buyNum_Refresh = 2;
int StaticData::startMagnetNum = 3;
int StaticData::startAddLevelTimeNum = 3;

int StaticData::unlockLevel_LevelChest = 2;
// Chest 0 opens at level 5, chest 1 at level 10.
int StaticData::levelChestTarget = 5;
int StaticData::unlockLevel_StarChest = 2;
int StaticData::starChestTarget = 100;
int StaticData::openChest_MinGoldNum = 10;
int StaticData::openChest_MaxGoldNum = 20;
int StaticData::openChest_MinPropNum = 2;
int StaticData::openChest_MaxPropNum = 2;

int StaticData::relivePrice = 100;
int StaticData::reliveAddGameTime = 60;
int StaticData::freeReliveNum = 5;
int StaticData::lookAD_AddGoldNum = 10;
int StaticData::addGold_LookADNum = 10;

int StaticData::isOpenRate = 1;
int StaticData::firstRateLevel = 7;
int StaticData::rateLevelInterval = 5;
// The store page of the game; the app may replace it with the address from its settings file.
std::string StaticData::rateUrl = "https://example.com/cabinet-sort";

std::string StaticData::Model = "Model";
std::string StaticData::Box = "Box";
std::string StaticData::Board = "Board";

// LoadTables reads these eight paths in this order and stops at the first failure, leaving the
// tables already held untouched.
std::string StaticData::LevelUrl = "Config/LevelConfig";
std::string StaticData::ModelUrl = "Config/ModelConfig";
std::string StaticData::ShopUrl = "Config/ShopConfig";
std::string StaticData::SignInUrl = "Config/SignInConfig";
std::string StaticData::NameUrl = "Config/NameConfig";
std::string StaticData::HandUrl = "Config/HandConfig";
std::string StaticData::NewbieUrl = "Config/NewbieConfig";
std::string StaticData::CabinetUrl = "Config/CabinetConfig";
