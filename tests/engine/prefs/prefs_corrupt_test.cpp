/*
 * Puts damaged or foreign files where a preferences store is expected, opens them with PrefsStore
 * and checks that the old file is kept and its rows are accounted for. Each CorruptCase carries a
 * function that builds the bad file and the limits for what must come back. The parameterized test
 * makes the file, remembers its bytes, opens it once to collect the salvage notes and then again
 * to see that the replacement is healthy. A separate test fixes the clock to force two set-aside
 * names to collide.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <random>

#include "engine/core/clock.h"
#include "engine/prefs/prefs.h"
#include "prefs_fixture.h"

namespace {

namespace fs = std::filesystem;

// The rows of make_real_store.
std::string real_value(int i) {
    // Neighbouring rows get different letters, so a value salvaged under the wrong neighbour's key
    // shows up; rows 26 apart share one (0 and 26 are both 200 times 'a').
    return std::string(200, static_cast<char>('a' + i % 26));
}

// A store file with enough rows to span many pages.
void make_real_store(const fs::path& file) {
    // The store is destroyed on return, so callers edit the file only after it has been closed.
    eng::PrefsStore s;
    ASSERT_TRUE(s.open(file));
    for (int i = 0; i < 400; ++i) s.set_string("key" + std::to_string(i), real_value(i));
    s.end_frame();
}

// sqlite3_open creates a missing file, so this can also build a database the store never touched.
void run_sql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

std::string random_bytes(size_t n) {
    // The fixed seed gives the same junk on every run, so a failing case can be repeated.
    std::mt19937 rng(7);
    std::string out(n, '\0');
    for (char& c : out) c = static_cast<char>(rng());
    return out;
}

// Overwrites `n` random bytes in the file at the cell of `key`: from a few bytes before the key (the
// cell's header) into its value.
void damage_cell(const fs::path& file, const std::string& key, size_t n) {
    std::string bytes = read_bytes(file);
    // Adding the type column's text picks out the whole key: searching for "key12" alone would
    // also match "key123".
    const size_t at = bytes.find(key + "text");
    ASSERT_NE(at, std::string::npos) << key;
    const std::string junk = random_bytes(n);
    // Replaces n bytes with exactly n, so nothing after them shifts. For "key123" and n = 64 that
    // is 4 bytes before the key, 6 of key, 4 of "text" and 50 of the value.
    bytes.replace(at - 4, n, junk);
    write_bytes(file, bytes);
}

struct CorruptCase {
    const char* name;
    std::function<void(const fs::path&)> make;
    bool rows_from_store;  // made by make_real_store: some of its rows may be salvaged
    size_t min_salvaged;   // at least this many rows come back
};

void PrintTo(const CorruptCase& c, std::ostream* os) {
    *os << c.name;
}

class PrefsCorruptTest : public PrefsFixture, public ::testing::WithParamInterface<CorruptCase> {};

// The damaged file is set aside byte for byte; every row of it is either back in the fresh store with
// its value, or reported: named as a lost key, or inside the key range that could not be read.
TEST_P(PrefsCorruptTest, IsSetAsideAndEveryRowIsSalvagedOrReported) {
    const CorruptCase& c = GetParam();
    std::filesystem::create_directories(file_.parent_path());
    c.make(file_);
    // Must be read before open(), which puts a fresh store at this path.
    const std::string original = read_bytes(file_);

    std::string report;
    eng::PrefsOpenNotes notes;
    std::vector<std::pair<std::string, eng::PrefValue>> salvaged;
    {
        eng::PrefsStore s;
        ASSERT_TRUE(s.open(file_, &report));
        notes = s.open_notes();
        // Taken before "after" is written, so it holds only what open() brought back. Leaving the
        // block closes the store, and the later reopen expects "after" to be there.
        salvaged = s.entries();
        s.set_int("after", 1);
    }
    EXPECT_TRUE(notes.damaged);
    EXPECT_EQ(notes.salvaged, salvaged.size());
    EXPECT_GE(salvaged.size(), c.min_salvaged);
    if (!c.rows_from_store) {
        EXPECT_TRUE(salvaged.empty());
    }
    // Both ends are exclusive and compared as strings: with low "key12" and high "key15", "key123"
    // and "key14" are inside but "key2" is not. A missing "after" leaves low empty, which sorts
    // before every key; a missing "before" gives "\x7f", which sorts after all of them.
    std::string low, high;  // the unread range, from "after \"low\" and before \"high\""
    if (!notes.lost_range.empty()) {
        const size_t a = notes.lost_range.find("after \"");
        if (a != std::string::npos)
            low = notes.lost_range.substr(a + 7, notes.lost_range.find('"', a + 7) - a - 7);
        const size_t b = notes.lost_range.find("before \"");
        high = b != std::string::npos
                   ? notes.lost_range.substr(b + 8, notes.lost_range.find('"', b + 8) - b - 8)
                   : std::string("\x7f");
    }
    if (c.rows_from_store) {
        for (int i = 0; i < 400; ++i) {
            const std::string key = "key" + std::to_string(i);
            SCOPED_TRACE(key);
            auto it =
                std::find_if(salvaged.begin(), salvaged.end(), [&](const auto& e) { return e.first == key; });
            if (it != salvaged.end()) {
                EXPECT_EQ(it->second, eng::PrefValue(real_value(i)));
                continue;
            }
            const bool named =
                std::find(notes.lost_keys.begin(), notes.lost_keys.end(), key) != notes.lost_keys.end();
            const bool in_range = !notes.lost_range.empty() && key > low && key < high;
            EXPECT_TRUE(named || in_range || salvaged.empty()) << "lost without a word; report: " << report;
        }
    }

    std::vector<fs::path> asides;
    for (const auto& e : fs::directory_iterator(file_.parent_path()))
        if (const std::string name = e.path().filename().string();
            name.starts_with("prefs.db.corrupt-") && !name.ends_with("-wal") && !name.ends_with("-shm"))
            asides.push_back(e.path());
    ASSERT_EQ(asides.size(), 1u);
    // Compared inside EXPECT_TRUE so that a mismatch does not print two binary files.
    EXPECT_TRUE(read_bytes(asides[0]) == original) << "the set-aside file differs from the original";

    ASSERT_EQ(errors_.size(), 1u);
    for (const std::string& text : {errors_[0], report}) {
        EXPECT_NE(text.find(file_.string()), std::string::npos) << text;
        EXPECT_NE(text.find(asides[0].string()), std::string::npos) << text;
    }

    // The fresh file holds the salvaged rows and is not reported again.
    eng::PrefsStore s;
    ASSERT_TRUE(s.open(file_, &report));
    // The string still holds the first open's report, so this also checks that a clean open()
    // empties it.
    EXPECT_EQ(report, "");
    EXPECT_FALSE(s.open_notes().damaged);
    EXPECT_EQ(s.get_int("after"), 1);
    // The extra entry is "after".
    EXPECT_EQ(s.entries().size(), salvaged.size() + 1);
    EXPECT_EQ(errors_.size(), 1u);
}

// The last two values of a case are rows_from_store and min_salvaged. EmptyFile counts as damaged
// although SQLite itself accepts a zero-byte file as an empty database; ForeignTable is a valid
// database whose prefs table has other columns.
INSTANTIATE_TEST_SUITE_P(
    Files, PrefsCorruptTest,
    ::testing::Values(
        CorruptCase{"Garbage", [](const fs::path& f) { write_bytes(f, random_bytes(8192)); }, false, 0},
        CorruptCase{"PlainText", [](const fs::path& f) { write_bytes(f, "Gold=10\n"); }, false, 0},
        CorruptCase{"EmptyFile", [](const fs::path& f) { write_bytes(f, ""); }, false, 0},
        CorruptCase{"OneByte", [](const fs::path& f) { write_bytes(f, "x"); }, false, 0},
        CorruptCase{"TruncatedDatabase",
                    [](const fs::path& f) {
                        make_real_store(f);
                        // The first page survives but later ones are gone, so the case sets no
                        // minimum for the rows salvaged.
                        fs::resize_file(f, fs::file_size(f) / 2);
                    },
                    true, 0},
        CorruptCase{"DamagedHeader",
                    [](const fs::path& f) {
                        make_real_store(f);
                        // Opening with both in and out keeps the contents; out alone would
                        // truncate the file.
                        std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
                        // These 16 bytes replace the signature that marks a SQLite file, so no
                        // rows are expected back even though make_real_store wrote 400.
                        io.write("not a database!!", 16);
                    },
                    false, 0},
        CorruptCase{"DamagedPage",
                    [](const fs::path& f) {
                        make_real_store(f);
                        std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
                        // With 4096-byte pages this is offset 12296, 8 bytes into the fourth page;
                        // the 600 junk bytes end well before the next page at 16384.
                        io.seekp(4096 * 3 + 8);
                        const std::string junk = random_bytes(600);
                        io.write(junk.data(), static_cast<std::streamsize>(junk.size()));
                    },
                    true, 300},
        CorruptCase{"DamagedCell",
                    [](const fs::path& f) {
                        make_real_store(f);
                        damage_cell(f, "key123", 64);
                    },
                    true, 390},
        CorruptCase{
            "ForeignTable",
            [](const fs::path& f) { run_sql(f, "CREATE TABLE prefs(a, b); INSERT INTO prefs VALUES(1, 2)"); },
            false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

using PrefsSetAsideTest = PrefsFixture;

// Two corrupt files in the same second never overwrite each other, and the side files (WAL, shared
// memory, a rollback journal) move with their file.
TEST_F(PrefsSetAsideTest, NamesAreStampedAndNeverReused) {
    // Holding the time still gives both set-aside files the same stamp, so the second must find
    // another name.
    eng::clock().set(eng::DateTime{2024, 1, 2, 3, 4, 5});
    const std::string base = file_.string() + ".corrupt-20240102-030405";
    write_bytes(file_, "first");
    write_bytes(file_.string() + "-wal", "first wal");
    write_bytes(file_.string() + "-shm", "first shm");
    write_bytes(file_.string() + "-journal", "first journal");
    {
        eng::PrefsStore s;
        ASSERT_TRUE(s.open(file_));
    }
    // Overwrites the fresh store that the first open left here, making the path corrupt again.
    write_bytes(file_, "second");
    {
        eng::PrefsStore s;
        ASSERT_TRUE(s.open(file_));
    }
    eng::clock().use_system_time();
    EXPECT_EQ(read_bytes(base), "first");
    EXPECT_EQ(read_bytes(base + "-wal"), "first wal");
    EXPECT_EQ(read_bytes(base + "-shm"), "first shm");
    EXPECT_EQ(read_bytes(base + "-journal"), "first journal");  // a rollback journal would be replayed
    EXPECT_FALSE(std::filesystem::exists(file_.string() + "-journal"));
    // The stamped name is already taken by "first", so the second file gets a counter after it.
    EXPECT_EQ(read_bytes(base + "-1"), "second");
    EXPECT_EQ(errors_.size(), 2u);
}

}  // namespace
