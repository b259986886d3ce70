/*
 * Gives a test its own temporary folder and captures error lines by swapping in a log sink for the
 * test's lifetime. Sinks nest: a derived fixture that installs another must put back the one it
 * replaced before calling this TearDown.
 */
#pragma once
// A fresh folder per test for the preferences file, and the log lines the test produced.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/log.h"

inline std::string read_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

class PrefsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "prefs-test-XXXXXX").string();
        // mkdtemp overwrites the X's in place, so the folder's path is read from tmpl only
        // afterwards.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        // The data folder is not made here, so opening a store has to create it.
        file_ = dir_ / "data" / "prefs.db";
        old_sink_ = eng::set_log_sink([this](eng::LogLevel level, std::string_view text) {
            if (level == eng::LogLevel::Error) errors_.emplace_back(text);
        });
    }
    void TearDown() override {
        eng::set_log_sink(std::move(old_sink_));
        std::filesystem::remove_all(dir_);
    }

    std::filesystem::path dir_;
    std::filesystem::path file_;
    std::vector<std::string> errors_;  // error lines logged during the test

private:
    eng::LogSink old_sink_;
};
