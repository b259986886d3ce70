/*
 * Checks the store mainly by writing through one object, closing it and reading the same file
 * through a second one, so the compared values come from disk and not from memory. Inner blocks
 * mark where the first store ends; its destruction must save what is pending before the next open.
 * The later tests watch when commits happen, through the WAL size, the thread count and a commit
 * hook, and what remains usable when open fails.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/prefs/prefs.h"
#include "prefs_fixture.h"

namespace {

using eng::PrefValue;
namespace fs = std::filesystem;

// Equal with floats compared bit for bit (so -0.0 differs from 0.0); any NaN equals any NaN.
bool same(const PrefValue& a, const PrefValue& b) {
    // Values of different types are never equal, and once the types agree std::get<float>(b) below
    // cannot throw.
    if (a.index() != b.index()) return false;
    if (const float* f = std::get_if<float>(&a)) {
        const float g = std::get<float>(b);
        if (std::isnan(*f)) return std::isnan(g);
        // With == the two zeros would pass as equal; their bits are 0x80000000 for -0.0f and 0 for
        // 0.0f.
        return std::bit_cast<uint32_t>(*f) == std::bit_cast<uint32_t>(g);
    }
    return a == b;
}

// A variant holds one alternative at a time, so at most one of these branches runs and the key
// gets the type v holds.
void set(eng::PrefsStore& s, const std::string& key, const PrefValue& v) {
    if (const int* i = std::get_if<int>(&v)) s.set_int(key, *i);
    if (const float* f = std::get_if<float>(&v)) s.set_float(key, *f);
    if (const std::string* t = std::get_if<std::string>(&v)) s.set_string(key, *t);
}

using PrefsStoreTest = PrefsFixture;

TEST_F(PrefsStoreTest, ValuesOfEveryKindSurviveCloseAndReopen) {
    // These are values a careless round trip would change: 0.1f is not exact in binary, "42" could
    // come back as a number, and "a\0b" needs its length of 3 or it ends at the nul.
    const std::vector<std::pair<std::string, PrefValue>> cases = {
        {"int zero", 0},
        {"int negative", -1},
        {"int min", std::numeric_limits<int>::min()},
        {"int max", std::numeric_limits<int>::max()},
        {"float tenth", 0.1f},
        {"float integral", 3.0f},
        {"float negative zero", -0.0f},
        {"float smallest denormal", std::numeric_limits<float>::denorm_min()},
        {"float max", std::numeric_limits<float>::max()},
        {"float infinity", std::numeric_limits<float>::infinity()},
        {"float minus infinity", -std::numeric_limits<float>::infinity()},
        {"float nan", std::numeric_limits<float>::quiet_NaN()},
        {"text empty", std::string()},
        {"text number-like", std::string("42")},
        {"text stamp", std::string("2024-02-29-23:59:59")},
        {"text utf8", std::string("Gr\xc3\xbc\xc3\x9f"
                                  "e \xe2\x9c\x93")},
        {"text with nul", std::string("a\0b", 3)},
        {"text long", std::string(100000, 'x')},
    };
    {
        eng::PrefsStore s;
        // Starts non-empty so that the check below proves a successful open clears the report.
        std::string report = "unset";
        ASSERT_TRUE(s.open(file_, &report));
        EXPECT_EQ(report, "");
        for (const auto& [key, value] : cases) set(s, key, value);
        s.end_frame();
    }
    eng::PrefsStore s;
    ASSERT_TRUE(s.open(file_));
    const auto entries = s.entries();
    // The count catches extra rows; the loop then catches missing or altered ones.
    ASSERT_EQ(entries.size(), cases.size());
    for (const auto& [key, value] : cases) {
        SCOPED_TRACE(key);
        auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == key; });
        ASSERT_NE(it, entries.end());
        EXPECT_TRUE(same(it->second, value));
    }
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(),
                               [](const auto& a, const auto& b) { return a.first < b.first; }));
    EXPECT_EQ(s.get_int("int min"), std::numeric_limits<int>::min());
    EXPECT_EQ(std::bit_cast<uint32_t>(s.get_float("float tenth")), std::bit_cast<uint32_t>(0.1f));
    EXPECT_EQ(s.get_string("text with nul"), std::string("a\0b", 3));
    EXPECT_TRUE(errors_.empty());
}

// Reads never convert: the text "7" is not the int 7, and the int 5 is not the float 5.0. No frame
// is ended here, so this also shows that reads see a write at once.
TEST_F(PrefsStoreTest, WrongTypedOrMissingReadReturnsTheDefault) {
    eng::PrefsStore s;
    ASSERT_TRUE(s.open(file_));
    s.set_int("i", 5);
    s.set_float("f", 2.5f);
    s.set_string("t", "7");
    for (const char* key : {"i", "f", "t", "missing"}) {
        SCOPED_TRACE(key);
        // As a std::string, the comparisons below are on the text and not on pointers.
        const std::string k = key;
        if (k != "i") {
            EXPECT_EQ(s.get_int(k, -9), -9);
        }
        if (k != "f") {
            EXPECT_EQ(s.get_float(k, -9.5f), -9.5f);
        }
        if (k != "t") {
            EXPECT_EQ(s.get_string(k, "def"), "def");
        }
        EXPECT_EQ(s.has_key(k), k != "missing");
    }
    EXPECT_EQ(s.get_int("i", -9), 5);
    EXPECT_EQ(s.get_float("f", -9.5f), 2.5f);
    EXPECT_EQ(s.get_string("t", "def"), "7");
}

TEST_F(PrefsStoreTest, KeysAreCaseSensitive) {
    {
        eng::PrefsStore s;
        ASSERT_TRUE(s.open(file_));
        s.set_int("Gold", 1);
        s.set_int("gold", 2);
        s.set_string("GOLD", "three");
        s.end_frame();
        // Deleted one frame after it was written, so the delete has to remove a key already handed
        // over, and only the exact spelling.
        s.delete_key("gold");
        s.end_frame();
    }
    eng::PrefsStore s;
    ASSERT_TRUE(s.open(file_));
    EXPECT_EQ(s.get_int("Gold"), 1);
    EXPECT_FALSE(s.has_key("gold"));
    EXPECT_EQ(s.get_string("GOLD"), "three");
    // GOLD holds text, so an int read must give the default and not the 1 or 2 of its other
    // spellings.
    EXPECT_EQ(s.get_int("GOLD", -1), -1);
}

// Within a frame and across frames, the last write to a key wins, including a change of type, and a
// write after a delete of the same value is not lost.
TEST_F(PrefsStoreTest, LastWriteWinsWithinAndAcrossFrames) {
    {
        eng::PrefsStore s;
        ASSERT_TRUE(s.open(file_));
        s.set_int("x", 1);
        s.set_string("x", "one");  // same frame, new type
        s.set_float("y", 1.5f);
        s.set_int("z", 4);
        s.end_frame();
        s.delete_key("y");
        s.end_frame();
        s.set_int("y", 7);  // next frame, new type after a delete
        // If the store skipped the following write because 4 was the last value handed over, only
        // the delete would reach the file and z would be missing after reopening.
        s.delete_key("z");
        s.set_int("z", 4);  // same value as before the delete
        s.end_frame();
        EXPECT_EQ(s.get_int("x", -1), -1);
        EXPECT_EQ(s.get_string("x"), "one");
    }
    eng::PrefsStore s;
    ASSERT_TRUE(s.open(file_));
    EXPECT_EQ(s.get_string("x"), "one");
    EXPECT_EQ(s.get_int("y"), 7);
    EXPECT_EQ(s.get_float("y", -1), -1);
    EXPECT_EQ(s.get_int("z"), 4);
}

TEST_F(PrefsStoreTest, DeleteAllEmptiesTheStoreButKeepsLaterWrites) {
    {
        eng::PrefsStore s;
        ASSERT_TRUE(s.open(file_));
        s.set_int("a", 1);
        s.set_string("b", "b");
        s.end_frame();
        // Never handed over by end_frame, so the erase has to drop pending writes too.
        s.set_int("c", 3);
        s.delete_all();  // drops c as well as what is already saved
        EXPECT_FALSE(s.has_key("a"));
        EXPECT_TRUE(s.entries().empty());
        s.set_int("a", 1);  // same value as before the erase: must still be saved
        s.set_int("d", 4);
        s.end_frame();
    }
    {
        eng::PrefsStore s;
        ASSERT_TRUE(s.open(file_));
        EXPECT_EQ(s.entries(), (std::vector<std::pair<std::string, PrefValue>>{{"a", 1}, {"d", 4}}));
        // This erase acts on rows loaded from the file, not on keys written by this store object.
        s.delete_all();
        s.end_frame();
    }
    eng::PrefsStore s;
    ASSERT_TRUE(s.open(file_));
    EXPECT_TRUE(s.entries().empty());
}

TEST_F(PrefsStoreTest, WritesAfterAFlushAreAllThereAfterReopen) {
    eng::PrefsStore s;
    ASSERT_TRUE(s.open(file_));
    for (int frame = 0; frame < 50; ++frame) {
        s.set_int("k" + std::to_string(frame), frame);
        s.end_frame();
    }
    s.flush();
    // A flush leaves everything in the main file: the WAL is empty.
    EXPECT_EQ(fs::file_size(file_.string() + "-wal"), 0u);

    for (int frame = 0; frame < 50; ++frame) {
        // For frame 0 the new value equals the flushed one (0 * 10 = 0); the others change.
        s.set_int("k" + std::to_string(frame), frame * 10);
        s.set_string("t" + std::to_string(frame), "after flush");
        // An odd frame's writes go out with the next even one. Frame 49 has no successor, so its
        // two keys are left for close() along with "unframed".
        if (frame % 2 == 0) s.end_frame();
    }
    s.set_float("unframed", 0.5f);  // never handed over by end_frame: close must still save it
    s.close();
    EXPECT_FALSE(s.is_open());
    EXPECT_FALSE(s.has_key("unframed"));  // a closed store holds nothing

    ASSERT_TRUE(s.open(file_));
    for (int frame = 0; frame < 50; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(s.get_int("k" + std::to_string(frame)), frame * 10);
        EXPECT_EQ(s.get_string("t" + std::to_string(frame)), "after flush");
    }
    EXPECT_EQ(s.get_float("unframed"), 0.5f);
    // 50 "k" keys, 50 "t" keys and "unframed" make 101.
    EXPECT_EQ(s.entries().size(), 101u);
}

// Linux lists one entry per thread of the process under this folder, so the count is only
// meaningful when compared before and after an open.
int thread_count() {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/task")) ++n;
    return n;
}

// Without a writer thread each end_frame() commits on the caller, and the commit hook runs once per
// commit with the files complete: a copy taken in the hook (what a browser persists) reopens with
// exactly the frames written so far.
TEST_F(PrefsStoreTest, WithoutAWriterThreadEachFrameIsCommittedBeforeEndFrameReturns) {
    for (const bool writer_thread : {false, true}) {
        SCOPED_TRACE(writer_thread ? "writer thread" : "no writer thread");
        // Each pass needs a new store, or the second would start with the first one's frame 3.
        fs::remove_all(file_.parent_path());
        int commits = 0;
        std::vector<fs::path> copies;
        eng::PrefsOptions options;
        options.writer_thread = writer_thread;
        options.on_commit = [&] {
            ++commits;
            // Each copy gets its own folder and keeps the name prefs.db, because SQLite looks for
            // the WAL beside the database under the same name plus "-wal".
            const fs::path copy = dir_ / ("copy" + std::to_string(copies.size())) / "prefs.db";
            fs::create_directories(copy.parent_path());
            // Recent commits may be in the WAL alone, so copying just the main file could lose the
            // newest frame. The -shm file is not needed: SQLite rebuilds it from the WAL.
            for (const char* suffix : {"", "-wal"})
                if (fs::exists(file_.string() + suffix))
                    fs::copy_file(file_.string() + suffix, copy.string() + suffix,
                                  fs::copy_options::overwrite_existing);
            copies.push_back(copy);
        };
        const int threads = thread_count();
        eng::PrefsStore s;
        ASSERT_TRUE(s.open(file_, nullptr, options));
        if (writer_thread) {
            EXPECT_GT(thread_count(), threads);
        } else {
            EXPECT_EQ(thread_count(), threads);
        }
        for (int frame = 1; frame <= 3; ++frame) {
            s.set_int("frame", frame);
            s.set_string("text", "frame " + std::to_string(frame));
            s.end_frame();
            if (!writer_thread) {
                // Checked straight after end_frame() with no flush, so a commit put off until
                // later would show as a count one too low.
                EXPECT_EQ(commits, frame);
            } else {
                s.flush();  // the commit and the flush's checkpoint may come as one step or two
            }
        }
        s.end_frame();  // nothing written: no commit
        s.close();
        if (!writer_thread) {
            EXPECT_EQ(commits, 4);  // three frames and the close's checkpoint
        }
        // With a writer thread the exact number varies, but the flush after each frame keeps
        // frames from being merged, giving at least one copy per frame.
        ASSERT_GE(copies.size(), 3u);
        int last = 0;
        for (const fs::path& copy : copies) {
            eng::PrefsStore c;
            ASSERT_TRUE(c.open(copy));
            const int frame = c.get_int("frame");
            // Both keys are written in the same frame, so a copy holding half a commit would show
            // a mismatch here.
            EXPECT_EQ(c.get_string("text"), "frame " + std::to_string(frame));
            // Equal frames are allowed because a checkpoint adds no data: without a writer thread
            // the copies hold frames 1, 2, 3 and 3.
            EXPECT_GE(frame, last);
            last = frame;
        }
        if (!writer_thread) {
            eng::PrefsStore c;
            ASSERT_TRUE(c.open(copies[0]));
            // The hook must run before the next frame is committed; a late one would find frame 2
            // or 3 in the first copy.
            EXPECT_EQ(c.get_int("frame"), 1);
        }
        EXPECT_EQ(last, 3);
        // The next pass numbers its copies from 0 again, so the old folders must go or a stale WAL
        // could end up beside a new database.
        copies.clear();
        for (int i = 0; fs::exists(dir_ / ("copy" + std::to_string(i))); ++i)
            fs::remove_all(dir_ / ("copy" + std::to_string(i)));
    }
    EXPECT_TRUE(errors_.empty());
}

// A plain file takes the folder's place, so open fails before there is any database. The failure
// must be both returned in the report and logged, once.
TEST_F(PrefsStoreTest, OpenFailsWithAReportWhenTheFolderCannotBeMade) {
    write_bytes(dir_ / "data", "a file where the folder should be");
    eng::PrefsStore s;
    std::string report;
    EXPECT_FALSE(s.open(file_, &report));
    EXPECT_FALSE(s.is_open());
    EXPECT_NE(report.find((dir_ / "data").string()), std::string::npos) << report;
    EXPECT_EQ(errors_.size(), 1u);
    // The game keeps running on memory alone.
    s.set_int("a", 1);
    s.end_frame();
    // With no file open, a flush must return and leave the values in memory readable.
    s.flush();
    EXPECT_EQ(s.get_int("a"), 1);
    // The store must not delete or overwrite whatever stands in the folder's place.
    EXPECT_EQ(read_bytes(dir_ / "data"), "a file where the folder should be");
}

}  // namespace
