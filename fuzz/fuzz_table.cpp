// One configuration table (CS_FUZZ_TABLE, CS_FUZZ_STEM) through the loader's mapper and the validator,
// the other seven tables being the shipped ones. Built once per table.
#include "fuzz_common.h"
#include "game/data/config_records.h"
#include "game/data/data_validator.h"
#include "game/data/game_tools.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet_logs();
    const auto& root = fuzz::scratch_assets();
    const std::string file = std::string("Config/") + CS_FUZZ_STEM + ".json";
    // An input the loader refuses (most mutations) stops there, as start-up does: the validator would
    // only repeat the loader's error, and re-reading the other seven tables for it costs most of a run.
    if (!GameTools::parseJson<CS_FUZZ_TABLE>(fuzz::text(data, size), file)) return 0;
    fuzz::write_file(root / file, data, size);
    (void)CheckTables(root);  // the validator's table checks, as start-up runs them
    return 0;
}
