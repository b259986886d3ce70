// settings.json: parsed as an override of the shipped file, then read the way the game reads it (the
// advert simulation, consent and every typed getter on the keys the game uses).
#include "engine/platform/ads_sdk.h"
#include "engine/platform/consent_sdk.h"
#include "engine/platform/settings.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet_logs();
    static eng::Settings shipped = [] {
        eng::Settings s;
        s.load_file(eng::Settings::shipped_file(fuzz::shipped_assets()));
        return s;
    }();
    eng::Settings s = shipped;
    std::string error;
    s.merge_text(fuzz::text(data, size), "settings.json", &error);
    (void)eng::AdSimConfig::from_settings(s);
    (void)eng::ConsentConfig::from_settings(s);
    for (const char* key :
         {"ads.network", "ads.units.banner", "attribution.dev_key", "store_url", "fonts.Latin"}) {
        (void)s.get_string(key);
        (void)s.get_double(key);
        (void)s.get_int(key);
        (void)s.get_bool(key);
        (void)s.get_strings(key);
    }
    return 0;
}
