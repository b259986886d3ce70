// A language file: the game's key=value reader and the validator's language checks (as English.txt).
// The validator compares it with one shipped language file only: a folder of two files keeps the key
// comparison in play, while reading all twelve for every input cost most of a run.
#include <map>
#include <sstream>

#include "fuzz_common.h"
#include "game/data/data_validator.h"
#include "game/data/ui_config.h"

namespace {

const std::filesystem::path& language_folder() {
    static const std::filesystem::path root = [] {
        const auto r = fuzz::scratch_assets() / "language-only";
        std::filesystem::create_directories(r / "Language");
        std::filesystem::copy_file(fuzz::shipped_assets() / "Language/Chinese.txt",
                                   r / "Language/Chinese.txt",
                                   std::filesystem::copy_options::overwrite_existing);
        return r;
    }();
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet_logs();
    std::map<std::string, std::string> table;
    (void)UI_Config::ParseLangText(fuzz::text(data, size), table);
    const auto& root = language_folder();
    fuzz::write_file(root / "Language/English.txt", data, size);
    std::ostringstream out;
    ValidateData(out, root, ValidateOptions{.checkTables = false});  // the tables do not change here
    return 0;
}
