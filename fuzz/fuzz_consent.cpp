// The consent SDK's answer file in the data folder: read at creation, then one information update.
#include "engine/platform/consent_sdk.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet_logs();
    const auto file = fuzz::scratch_assets() / "consent_sdk.json";
    std::filesystem::remove(file.string() + ".bad");
    fuzz::write_file(file, data, size);
    eng::ConsentConfig config;
    config.update_seconds = 0;
    eng::ConsentSdk sdk(config, file);
    bool done = false;
    sdk.request_info_update({}, [&](const std::optional<std::string>&) { done = true; });
    for (int i = 0; i < 3 && !done; ++i) sdk.update(0.1);
    sdk.load_and_show_form_if_required([](const std::optional<std::string>&) {});
    sdk.update(0.1);
    (void)sdk.can_request_ads();
    return 0;
}
