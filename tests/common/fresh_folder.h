#pragma once
// A scratch folder unique to this process, under CS_TEST_TMP (or the system temp folder). Suites of other
// checkouts run the same tests at the same time: a folder named only after the test would let one run
// delete or lock another's files. The folders made are removed when the process exits.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace test_support {

inline std::filesystem::path FreshFolder(const std::string& prefix) {
    static std::vector<std::filesystem::path>* made = [] {
        static std::vector<std::filesystem::path> folders;
        std::atexit([] {
            std::error_code ec;
            for (const auto& f : folders) std::filesystem::remove_all(f, ec);
        });
        return &folders;
    }();
    const char* base = std::getenv("CS_TEST_TMP");
    const std::filesystem::path parent =
        base && *base ? std::filesystem::path(base) : std::filesystem::temp_directory_path();
    std::string pattern = (parent / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) {
        ADD_FAILURE() << "cannot make a folder in " << parent;
        return {};
    }
    made->push_back(pattern);
    return pattern;
}

}  // namespace test_support
