#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <random>

#include "engine/core/clock.h"
#include "engine/prefs/prefs.h"
#include "prefs_fixture.h"

namespace {

namespace fs = std::filesystem;

// A store file with enough rows to span many pages.
void make_real_store(const fs::path& file) {
    eng::PrefsStore s;
    ASSERT_TRUE(s.open(file));
    for (int i = 0; i < 400; ++i) s.set_string("key" + std::to_string(i), std::string(200, 'a' + i % 26));
    s.end_frame();
}

void run_sql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

std::string random_bytes(size_t n) {
    std::mt19937 rng(7);
    std::string out(n, '\0');
    for (char& c : out) c = static_cast<char>(rng());
    return out;
}

struct CorruptCase {
    const char* name;
    std::function<void(const fs::path&)> make;
};

void PrintTo(const CorruptCase& c, std::ostream* os) {
    *os << c.name;
}

class PrefsCorruptTest : public PrefsFixture, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(PrefsCorruptTest, IsSetAsideWithItsBytesAndTheStoreStartsEmpty) {
    std::filesystem::create_directories(file_.parent_path());
    GetParam().make(file_);
    const std::string original = read_bytes(file_);
    ASSERT_FALSE(original.empty());

    std::string report;
    {
        eng::PrefsStore s;
        ASSERT_TRUE(s.open(file_, &report));
        EXPECT_TRUE(s.entries().empty());
        s.set_int("after", 1);
    }

    std::vector<fs::path> asides;
    for (const auto& e : fs::directory_iterator(file_.parent_path()))
        if (const std::string name = e.path().filename().string();
            name.starts_with("prefs.db.corrupt-") && !name.ends_with("-wal") && !name.ends_with("-shm"))
            asides.push_back(e.path());
    ASSERT_EQ(asides.size(), 1u);
    EXPECT_TRUE(read_bytes(asides[0]) == original) << "the set-aside file differs from the original";

    ASSERT_EQ(errors_.size(), 1u);
    for (const std::string& text : {errors_[0], report}) {
        EXPECT_NE(text.find(file_.string()), std::string::npos) << text;
        EXPECT_NE(text.find(asides[0].string()), std::string::npos) << text;
    }

    // The fresh file works and is not reported again.
    eng::PrefsStore s;
    ASSERT_TRUE(s.open(file_, &report));
    EXPECT_EQ(report, "");
    EXPECT_EQ(s.get_int("after"), 1);
    EXPECT_EQ(errors_.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PrefsCorruptTest,
    ::testing::Values(CorruptCase{"Garbage", [](const fs::path& f) { write_bytes(f, random_bytes(8192)); }},
                      CorruptCase{"PlainText", [](const fs::path& f) { write_bytes(f, "Gold=10\n"); }},
                      CorruptCase{"TruncatedDatabase",
                                  [](const fs::path& f) {
                                      make_real_store(f);
                                      fs::resize_file(f, fs::file_size(f) / 2);
                                  }},
                      CorruptCase{"DamagedHeader",
                                  [](const fs::path& f) {
                                      make_real_store(f);
                                      std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
                                      io.write("not a database!!", 16);
                                  }},
                      CorruptCase{"DamagedPage",
                                  [](const fs::path& f) {
                                      make_real_store(f);
                                      std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
                                      io.seekp(4096 * 3 + 8);
                                      const std::string junk = random_bytes(600);
                                      io.write(junk.data(), static_cast<std::streamsize>(junk.size()));
                                  }},
                      CorruptCase{"ForeignTable",
                                  [](const fs::path& f) {
                                      run_sql(f, "CREATE TABLE prefs(a, b); INSERT INTO prefs VALUES(1, 2)");
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

using PrefsSetAsideTest = PrefsFixture;

// An empty file is what a crash during the very first open leaves: it is a valid empty store.
TEST_F(PrefsSetAsideTest, EmptyFileIsNotCorruption) {
    write_bytes(file_, "");
    eng::PrefsStore s;
    std::string report = "unset";
    ASSERT_TRUE(s.open(file_, &report));
    EXPECT_EQ(report, "");
    EXPECT_TRUE(errors_.empty());
    for (const auto& e : fs::directory_iterator(file_.parent_path()))
        EXPECT_EQ(e.path().string().find(".corrupt-"), std::string::npos) << e.path();
}

// Two corrupt files in the same second never overwrite each other, and the WAL moves with its file.
TEST_F(PrefsSetAsideTest, NamesAreStampedAndNeverReused) {
    eng::clock().set(eng::DateTime{2024, 1, 2, 3, 4, 5});
    const std::string base = file_.string() + ".corrupt-20240102-030405";
    write_bytes(file_, "first");
    write_bytes(file_.string() + "-wal", "first wal");
    {
        eng::PrefsStore s;
        ASSERT_TRUE(s.open(file_));
    }
    write_bytes(file_, "second");
    {
        eng::PrefsStore s;
        ASSERT_TRUE(s.open(file_));
    }
    eng::clock().use_system_time();
    EXPECT_EQ(read_bytes(base), "first");
    EXPECT_EQ(read_bytes(base + "-wal"), "first wal");
    EXPECT_EQ(read_bytes(base + "-1"), "second");
    EXPECT_EQ(errors_.size(), 2u);
}

}  // namespace
