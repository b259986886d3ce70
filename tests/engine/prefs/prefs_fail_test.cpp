// Saving that fails: a full disk from the k-th file write on (for every k until a run meets no failure),
// with the space freed again or never; a file or folder that cannot be written; another process holding
// the lock. Every write must end up saved or reported, never lost without a word.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

#include "engine/prefs/prefs.h"
#include "engine/prefs/prefs_faults.h"
#include "prefs_fixture.h"

namespace {

namespace fs = std::filesystem;

class PrefsFailTest : public PrefsFixture {
protected:
    void SetUp() override {
        PrefsFixture::SetUp();
        old_sink_ = eng::set_log_sink([this](eng::LogLevel level, std::string_view text) {
            if (level == eng::LogLevel::Error) errors_.emplace_back(text);
            if (level == eng::LogLevel::Info) infos_.emplace_back(text);
        });
    }
    void TearDown() override {
        eng::prefs_faults::fail_writes_from(0);
        eng::set_log_sink(std::move(old_sink_));
        PrefsFixture::TearDown();
    }
    std::vector<std::string> infos_;

private:
    eng::LogSink old_sink_;
};

bool contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

// Frame i writes three keys; "level" and "text" change every frame, "gold" every third frame, and a key
// of its own every fifth frame, so commits differ in size.
void play_frame(eng::PrefsStore& s, int i) {
    s.set_int("level", i);
    s.set_string("text", "frame " + std::to_string(i) + std::string(static_cast<size_t>(i % 7) * 300, '.'));
    if (i % 3 == 0) s.set_int("gold", i * 10);
    if (i % 5 == 0) s.set_float("key" + std::to_string(i), static_cast<float>(i));
    s.end_frame();
}

struct FaultRun {
    bool failed = false;           // saving failed at some point
    eng::SaveStatus final_status;  // after the last flush
    std::map<std::string, eng::PrefValue> in_memory;
};

FaultRun run_with_full_disk(const fs::path& file, long k, bool free_space, bool writer_thread) {
    FaultRun run;
    eng::PrefsOptions options;
    options.writer_thread = writer_thread;
    eng::PrefsStore s;
    EXPECT_TRUE(s.open(file, nullptr, options));
    for (int i = 1; i <= 3; ++i) play_frame(s, i);
    s.flush();
    eng::prefs_faults::fail_writes_from(k);
    for (int i = 4; i <= 20; ++i) {
        play_frame(s, i);
        if (i % 8 == 0) s.flush();  // a pause: the writer has tried everything so far
    }
    run.failed = eng::prefs_faults::writes() >= k;
    if (free_space) eng::prefs_faults::fail_writes_from(0);
    for (int i = 21; i <= 25; ++i) play_frame(s, i);
    s.flush();
    run.final_status = s.save_status();
    for (auto& [key, value] : s.entries()) run.in_memory.emplace(key, value);
    s.close();
    if (!free_space) run.failed = eng::prefs_faults::writes() >= k;
    eng::prefs_faults::fail_writes_from(0);
    return run;
}

TEST_F(PrefsFailTest, WithTheDiskFullFromTheKthWriteEveryWriteIsSavedOrReported) {
    for (const bool writer_thread : {true, false}) {
        for (const bool free_space : {true, false}) {
            for (long k = 1;; ++k) {
                SCOPED_TRACE(std::string(writer_thread ? "writer thread" : "no writer thread") +
                             (free_space ? ", space freed" : ", disk stays full") +
                             ", k=" + std::to_string(k));
                fs::remove_all(file_.parent_path());
                errors_.clear();
                infos_.clear();
                const FaultRun run = run_with_full_disk(file_, k, free_space, writer_thread);
                eng::PrefsStore s;
                ASSERT_TRUE(s.open(file_));
                std::map<std::string, eng::PrefValue> saved;
                for (auto& [key, value] : s.entries()) saved.emplace(key, value);
                s.close();

                // The file holds one whole frame: its level and text agree.
                const int level = std::get<int>(saved.at("level"));
                EXPECT_EQ(std::get<std::string>(saved.at("text")).substr(0, 6 + std::to_string(level).size()),
                          "frame " + std::to_string(level));
                for (const auto& [key, value] : run.in_memory) {
                    SCOPED_TRACE(key);
                    auto it = saved.find(key);
                    const bool is_saved = it != saved.end() && it->second == value;
                    EXPECT_TRUE(is_saved || contains(run.final_status.unsaved_keys, key))
                        << "lost without a word; failing " << run.final_status.failing << " level " << level;
                }
                if (!run.failed) {
                    EXPECT_TRUE(errors_.empty());
                    break;  // k is past the last write of the run
                }
                if (free_space) {
                    EXPECT_FALSE(run.final_status.failing);
                }
                if (!run.final_status.failing) {
                    // Saving failed and recovered, or only a checkpoint failed (the WAL kept the commits).
                    EXPECT_EQ(saved, run.in_memory);
                    ASSERT_LE(errors_.size(), 1u);  // a failure, once
                    if (errors_.size() == 1) {
                        EXPECT_NE(errors_[0].find("cannot save to " + file_.string()), std::string::npos)
                            << errors_[0];
                        EXPECT_TRUE(std::any_of(infos_.begin(), infos_.end(), [](const std::string& l) {
                            return l.find("works again") != std::string::npos;
                        }));
                    }
                } else {
                    EXPECT_TRUE(contains(run.final_status.unsaved_keys, "level"));
                    ASSERT_EQ(errors_.size(), 2u);  // the failure once, then what close() could not save
                    EXPECT_NE(errors_[0].find("cannot save to " + file_.string()), std::string::npos)
                        << errors_[0];
                    EXPECT_NE(errors_[1].find("could not be saved"), std::string::npos) << errors_[1];
                    EXPECT_NE(errors_[1].find("level"), std::string::npos) << errors_[1];
                }
            }
        }
    }
}

}  // namespace

namespace {

// What a store opened by another user saw (root ignores file permissions, so as root the open runs in a
// child process as "nobody"; as anyone else in a child process as that user).
struct OpenSeen {
    bool opened = false;
    std::string report;
    bool failing = false;
    int level = -1;
};

OpenSeen open_as_other_user(const fs::path& file) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        eng::set_log_sink([](eng::LogLevel, std::string_view) {});
        eng::PrefsStore s;
        std::string report;
        const bool opened = s.open(file, &report);
        const std::string out = std::string(opened ? "1" : "0") + (s.save_status().failing ? "1" : "0") +
                                std::to_string(s.get_int("level", -1)) + "\n" + report;
        if (write(fds[1], out.data(), out.size()) < 0) _exit(3);
        _exit(0);
    }
    close(fds[1]);
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    OpenSeen seen;
    if (out.size() < 3) return seen;
    seen.opened = out[0] == '1';
    seen.failing = out[1] == '1';
    const size_t nl = out.find('\n');
    seen.level = std::stoi(out.substr(2, nl - 2));
    seen.report = out.substr(nl + 1);
    return seen;
}

struct PlaceCase {
    const char* name;
    // Prepares the folder `dir` (made by the test, holding a store with level 15 unless `fresh`).
    std::function<void(const fs::path& dir, const fs::path& file)> make;
    bool opens;          // the store opens (reads the rows) but cannot save
    const char* reason;  // the report names the place and this reason
    bool names_folder;   // the place named is the folder, not the file
};

void PrintTo(const PlaceCase& c, std::ostream* os) {
    *os << c.name;
}

class PrefsPlaceTest : public PrefsFixture, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(PrefsPlaceTest, IsReportedAtOpenNamingThePlaceAndTheReason) {
    const PlaceCase& c = GetParam();
    const fs::path dir = file_.parent_path();
    {
        eng::PrefsStore s;
        ASSERT_TRUE(s.open(file_));
        s.set_int("level", 15);
    }
    fs::permissions(dir_, fs::perms::all);  // the test's own folder is private to its user
    c.make(dir, file_);
    const OpenSeen seen = open_as_other_user(file_);
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_EQ(seen.opened, c.opens) << seen.report;
    if (c.opens) {
        EXPECT_TRUE(seen.failing);
        EXPECT_EQ(seen.level, 15);  // what was saved still reads
    }
    const fs::path place = c.names_folder ? dir : file_;
    EXPECT_NE(seen.report.find((c.names_folder ? "folder " : "") + place.string()), std::string::npos)
        << seen.report;
    EXPECT_NE(seen.report.find(c.reason), std::string::npos) << seen.report;
    if (c.names_folder) {
        EXPECT_EQ(seen.report.find("readonly database"), std::string::npos) << seen.report;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Places, PrefsPlaceTest,
    ::testing::Values(PlaceCase{"ReadOnlyFile",
                                [](const fs::path& dir, const fs::path& file) {
                                    fs::permissions(dir, fs::perms::all);
                                    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read |
                                                              fs::perms::others_read);
                                },
                                true, "is read-only", false},
                      PlaceCase{"ReadOnlyFolder",
                                [](const fs::path& dir, const fs::path& file) {
                                    fs::permissions(file, fs::perms::all);
                                    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read |
                                                             fs::perms::group_exec | fs::perms::others_read |
                                                             fs::perms::others_exec);
                                },
                                true, "is read-only", true},
                      PlaceCase{"FolderWithoutPermission",
                                [](const fs::path& dir, const fs::path&) {
                                    fs::permissions(dir, fs::perms::owner_all);
                                },
                                false, "cannot be opened (Permission denied)", true},
                      PlaceCase{"FolderIsAFile",
                                [](const fs::path& dir, const fs::path&) {
                                    fs::remove_all(dir);
                                    write_bytes(dir, "a file where the folder should be");
                                },
                                false, "it is a file, not a folder", true},
                      PlaceCase{"FileIsAFolder",
                                [](const fs::path& dir, const fs::path& file) {
                                    fs::permissions(dir, fs::perms::all);
                                    fs::remove(file);
                                    fs::create_directories(file / "inside");
                                },
                                false, "is a folder, not a file", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Another process (here: another connection) holds the write lock: the store opens, reads, says it
// cannot save and why, and saves once the lock is gone.
// The database library's path limit (512 bytes) is far below the system's: a store in a folder just
// within it opens and saves; one past it is refused saying which limit was hit, not "unable to open".
TEST_F(PrefsFailTest, APathPastTheDatabaseLibrarysLimitIsRefusedNamingIt) {
    const std::string base = std::filesystem::absolute(dir_).string();
    const size_t file_part = std::string("/prefs.db.new-journal").size();
    const struct {
        size_t folder_bytes;
        bool opens;
    } cases[] = {{512 - file_part, true}, {512 - file_part + 1, false}, {1000, false}, {4000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder_bytes);
        std::string folder = base;
        while (folder.size() < c.folder_bytes)
            folder += "/" + std::string(std::min<size_t>(200, c.folder_bytes - folder.size() - 1), 'd');
        ASSERT_EQ(folder.size(), c.folder_bytes);
        const std::filesystem::path file = std::filesystem::path(folder) / "prefs.db";
        std::string report;
        {
            eng::PrefsStore store;
            EXPECT_EQ(store.open(file, &report), c.opens) << report;
            store.set_int("k", 7);
        }
        if (c.opens) {
            eng::PrefsStore again;
            ASSERT_TRUE(again.open(file, &report)) << report;
            EXPECT_EQ(again.get_int("k"), 7);
        } else {
            EXPECT_NE(report.find("its full path is " + std::to_string(file.string().size()) + " bytes long"),
                      std::string::npos)
                << report;
            EXPECT_NE(report.find("takes at most 512"), std::string::npos) << report;
        }
    }
}

TEST_F(PrefsFailTest, ALockHeldElsewhereIsReportedAtOpenAndSavingResumesAfter) {
    {
        eng::PrefsStore s;
        ASSERT_TRUE(s.open(file_));
        s.set_int("level", 15);
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO prefs VALUES('other', 'int', 1)", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    eng::PrefsStore s;
    std::string report;
    ASSERT_TRUE(s.open(file_, &report));
    EXPECT_NE(report.find(file_.string() + " is locked by another process"), std::string::npos) << report;
    EXPECT_TRUE(s.save_status().failing);
    EXPECT_EQ(s.get_int("level"), 15);
    s.set_int("level", 16);
    s.flush();
    EXPECT_TRUE(s.save_status().failing);
    EXPECT_EQ(s.save_status().unsaved_keys, std::vector<std::string>{"level"});

    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    s.flush();
    EXPECT_FALSE(s.save_status().failing);
    s.close();
    ASSERT_TRUE(s.open(file_));
    EXPECT_EQ(s.get_int("level"), 16);
    EXPECT_EQ(errors_.size(), 1u);  // the report at open; nothing more
}

// Locked at open with nothing written yet: neither the retry timer nor a flush may take "nothing to
// commit" for a save that worked. Saving is reported working again only once a real write is in.
TEST_F(PrefsFailTest, ALockHeldAtOpenIsNotReportedGoneUntilAWriteIsSaved) {
    {
        eng::PrefsStore s;
        ASSERT_TRUE(s.open(file_));
        s.set_int("level", 15);
    }
    const std::string works_again =
        "prefs: saving to " + file_.string() + " works again; every change is saved";
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; DELETE FROM prefs WHERE key = 'none'", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    eng::PrefsStore s;
    ASSERT_TRUE(s.open(file_));
    EXPECT_TRUE(s.save_status().failing);
    s.flush();  // a pause with nothing written
    EXPECT_TRUE(s.save_status().failing) << "a flush with nothing to commit was taken for a save";
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));  // past the retry time
    s.end_frame();
    EXPECT_TRUE(s.save_status().failing) << "a retry with nothing to commit was taken for a save";
    EXPECT_FALSE(contains(infos_, works_again));

    s.set_int("level", 16);
    s.end_frame();
    s.flush();
    EXPECT_TRUE(s.save_status().failing);
    EXPECT_EQ(s.save_status().unsaved_keys, std::vector<std::string>{"level"});
    EXPECT_FALSE(contains(infos_, works_again));

    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    s.flush();
    EXPECT_FALSE(s.save_status().failing);
    EXPECT_EQ(std::count(infos_.begin(), infos_.end(), works_again), 1);
    s.close();
    ASSERT_TRUE(s.open(file_));
    EXPECT_EQ(s.get_int("level"), 16);
}

}  // namespace

namespace {

// A first start that stops at any write (here: the disk fills at the k-th) never leaves a file that the
// next start takes for a damaged save: a new file appears whole or not at all.
TEST_F(PrefsFailTest, AFirstStartCutShortAtAnyWriteLeavesNoDamagedFile) {
    for (long k = 1;; ++k) {
        SCOPED_TRACE("k=" + std::to_string(k));
        fs::remove_all(file_.parent_path());
        eng::set_log_sink([](eng::LogLevel, std::string_view) {});
        eng::prefs_faults::fail_writes_from(k);
        {
            eng::PrefsStore s;
            s.open(file_);
        }
        const bool cut_short = eng::prefs_faults::writes() >= k;
        eng::prefs_faults::fail_writes_from(0);
        std::vector<std::string> errors;
        eng::set_log_sink([&](eng::LogLevel level, std::string_view text) {
            if (level == eng::LogLevel::Error) errors.emplace_back(text);
        });
        eng::PrefsStore s;
        std::string report;
        ASSERT_TRUE(s.open(file_, &report));
        EXPECT_EQ(report, "");
        EXPECT_FALSE(s.open_notes().damaged);
        EXPECT_TRUE(errors.empty());
        if (!cut_short) break;
    }
}

}  // namespace
