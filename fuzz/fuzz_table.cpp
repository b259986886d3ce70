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
    (void)GameTools::parseJson<CS_FUZZ_TABLE>(fuzz::text(data, size), file);
    fuzz::write_file(root / file, data, size);
    (void)CheckTables(root);  // the validator's table checks, as start-up runs them
    return 0;
}
