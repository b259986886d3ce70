#include "game/ui/ui_top_driver.h"

#include "game/data/static_data.h"
#include "game/data/user_data.h"
#include "game/ui/ui_top.h"
#include "tools/driver/driver.h"

void RegisterScreensDriver(eng::Driver& d) {
    d.add_state("power", [] { return UserData::GetPower(); });
    d.add_state("gold", [] { return UserData::GetGold(); });
    d.add_state("stars", [] { return UserData::GetStar(); });
    d.add_state("powerCountdown", []() -> nlohmann::json {
        if (UserData::GetPower() >= StaticData::maxPower) return nullptr;
        // Measured against the stamp, like the bar itself, whether or not the bar is shown.
        return UI_Top::CountdownText(StaticData::powerRecoveryTime - UI_Top::ElapsedSinceStamp());
    });
    d.add_state("infinitePowerSeconds", [] { return UserData::GetInfinitePower(); });
}
