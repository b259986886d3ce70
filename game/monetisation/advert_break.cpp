#include "game/monetisation/advert_break.h"

#include "engine/core/game_object.h"

void AdvertBreak::on_enable() {
    // Real time: the interstitial that follows freezes scaled time.
    invoke_realtime(hideAfter, [this] { game_object()->set_active(false); });
}
