#pragma once
// Balance constants: every tuning number, switch, scene layer name and configuration path of the game.
// Class-level fields only, read by name (StaticData::maxPower). All are fixed for the life of the process
// except lastRandomLevel, the level builder's memory of its last random pick, which belongs to the run:
// it reads and assigns like an int field but is kept in the engine context, so a restart or a test's
// fresh context starts with none (-1). The other fields are not const so that tests can flip a switch;
// the game itself never writes them.
#include <string>

#include "engine/core/math.h"
#include "engine/core/run_value.h"

struct IntPair {
    int x = 0;  // lower bound (inclusive)
    int y = 0;  // upper bound (exclusive)
};

class StaticData {
public:
    // Start-up and switches
    static int deleteall;    // 1: start-up erases the preferences store
    static int defaultLang;  // language when the device's is unsupported (1 = English)
    static int startLevel;   // level a new player starts at
    static int isOpen_Shop;  // 1: shop hidden everywhere
    static int isOpen_Rank;  // 1: paged view stops at page 1
    static bool isOpen;      // top-slot colour mode of boxes and boards

    // Rank list
    static int startRank;         // base of a new player's rank (+ random 0..99)
    static IntPair addRankScore;  // places climbed per showing, [x, y)

    // Play feel
    static float modelSpeed;           // held model spin factor (x 200 degrees/s)
    static eng::vec3 removeAnimBoard;  // local position of a model picked off a board
    static float removeAnimZBox;       // z offset of a model picked out of a box
    static int quickShakeType;         // haptic on pick and put-down (light impact)
    static int longShakeType;          // haptic on a refused put-down (warning)
    static float mouseDistance;        // pixels of horizontal travel that start a turn
    static float winRotateSpeed;       // cabinet turn speed in the win celebration
    static float winRotateTime;        // seconds of the win celebration turn
    // The run's last level picked past the end of the table (-1: none yet).
    static eng::RunValue<struct LastRandomLevelTag, int, -1> lastRandomLevel;

    // Gold and power
    static int startGold;
    static int startPower;
    static int maxPower;           // cap of power
    static int powerRecoveryTime;  // seconds per recovered point
    static int ADAddPower;         // power per rewarded advert
    static int buyAddPower;        // power per purchase
    static int buyPowerPrice;      // gold price of that purchase
    static int levelExpendPower;   // power per level start
    static int passLevelAddPower;  // power back on a win

    // Per-level rewards and stars
    static int play_ModelGold;               // coins per completed box
    static int play_AddStar;                 // gold per arriving coin
    static const int play_StarDoubleVar[4];  // star multipliers offered
    static int starDoubleOpenLevel;          // level from which the multiplier is offered

    // Boosters
    static int startHintNum;
    static int unlockLevel_Hint;
    static int buyPrice_Hint;
    static int buyNum_Hint;
    static int startCoolTimeNum;
    static int coolTime;  // seconds of freeze per booster
    static int unlockLevel_CoolTime;
    static int buyPrice_CoolTime;
    static int buyNum_CoolTime;
    static int startRefreshNum;
    static int unlockLevel_Refresh;
    static int buyPrice_Refresh;
    static int buyNum_Refresh;
    static int startMagnetNum;
    static int startAddLevelTimeNum;

    // Chests
    static int unlockLevel_LevelChest;
    static int levelChestTarget;  // chest n opens at level (n + 1) x this
    static int unlockLevel_StarChest;
    static int starChestTarget;  // stars per star chest
    static int openChest_MinGoldNum;
    static int openChest_MaxGoldNum;  // exclusive
    static int openChest_MinPropNum;
    static int openChest_MaxPropNum;

    // Relive and adverts for gold
    static int relivePrice;
    static int reliveAddGameTime;
    static int freeReliveNum;      // free relives per day
    static int lookAD_AddGoldNum;  // gold per advert
    static int addGold_LookADNum;  // adverts for gold per day

    // Rate prompt
    static int isOpenRate;
    static int firstRateLevel;
    static int rateLevelInterval;
    static std::string rateUrl;

    // Scene layer names
    static std::string Model;
    static std::string Box;
    static std::string Board;

    // Configuration resource paths
    static std::string LevelUrl;
    static std::string ModelUrl;
    static std::string ShopUrl;
    static std::string SignInUrl;
    static std::string NameUrl;
    static std::string HandUrl;
    static std::string NewbieUrl;
    static std::string CabinetUrl;
};
