// A language file: the game's key=value reader and the validator's language checks (as English.txt).
#include <map>
#include <sstream>

#include "fuzz_common.h"
#include "game/data/data_validator.h"
#include "game/data/ui_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet_logs();
    std::map<std::string, std::string> table;
    (void)UI_Config::ParseLangText(fuzz::text(data, size), table);
    const auto& root = fuzz::scratch_assets();
    fuzz::write_file(root / "Language/English.txt", data, size);
    std::ostringstream out;
    ValidateData(out, root);
    return 0;
}
