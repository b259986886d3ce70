// The preferences file: one SQLite table in WAL mode.
//
// Schema: prefs(key TEXT PRIMARY KEY, type TEXT, value) WITHOUT ROWID, type one of "int", "float", "text".
// The value column has no declared type on purpose: a REAL column would store integral floats as
// integers and lose the sign of -0.0. Floats are stored as the exact double of the float and read back
// as float, so they round-trip bit for bit; NaN (which SQLite turns into NULL) reads back as NaN.
//
// The connection runs with synchronous=NORMAL and automatic checkpoints off: commits append to the WAL
// without syncing (a killed process loses nothing that was committed), and checkpoints, which sync, are
// run by whoever owns the connection at a moment of its choosing. When a PrefsCheckpointer runs them on a
// second connection, commits do not even sync the WAL header when the WAL starts over (synchronous=OFF on
// this connection): the checkpointer syncs the WAL before it copies any page into the file, which is
// what that header sync protects.
//
// A file that fails to open as a database, fails `PRAGMA quick_check`, whose table cannot be read or that
// is shorter than a database header is renamed to "<file>.corrupt-<yyyyMMdd-HHmmss>[-N]" together with
// its -wal, -shm and -journal files, so that nothing is lost; every row that still reads is copied into a
// fresh file in its place, and the keys that do not are reported.
//
// After a good open a test write (the header's user_version, rewritten unchanged) tells whether saving
// works at all: a read-only file or folder, or a lock held by another process, is reported at once.
#include "engine/prefs/prefs_file.h"

#include <sqlite3.h>

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <system_error>
#include <utility>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs_vfs.h"

namespace eng {
namespace fs = std::filesystem;

void PrefsBatch::merge(PrefsBatch&& later) {
    if (later.clear_all) {
        *this = std::move(later);
        return;
    }
    if (writes.empty()) {
        writes = std::move(later.writes);
        return;
    }
    for (auto& [key, value] : later.writes) writes.insert_or_assign(key, std::move(value));
}

namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) "
    "WITHOUT ROWID";

constexpr int kBusyTimeoutMs = 300;  // another process's lock: report it rather than wait
constexpr int kHeaderBytes = 100;    // a database file is never shorter than its header

bool is_corruption(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

int on_wal_commit(void* self, sqlite3*, const char*, int pages) {
    *static_cast<int*>(self) = pages;
    return SQLITE_OK;
}

std::string with_suffix(const fs::path& p, const std::string& suffix) {
    return p.string() + suffix;
}

bool path_exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

std::string in_quotes(const std::string& key) {
    return "\"" + key + "\"";
}

std::string join_keys(const std::vector<std::string>& keys) {
    std::string out;
    for (const std::string& k : keys) out += (out.empty() ? "" : ", ") + in_quotes(k);
    return out;
}

const char* type_name(const PrefValue& v) {
    switch (v.index()) {
        case 0:
            return "int";
        case 1:
            return "float";
        default:
            return "text";
    }
}

}  // namespace

PrefsFile::~PrefsFile() {
    close();
}

bool PrefsFile::open(const fs::path& file, std::vector<std::pair<std::string, PrefValue>>* rows,
                     std::string* report, PrefsOpenNotes* notes, bool exclusive) {
    close();
    path_ = file;
    exclusive_ = exclusive;
    report->clear();
    rows->clear();
    *notes = PrefsOpenNotes{};
    auto fail = [&](const std::string& text) {
        *report = report->empty() ? text : *report + "; " + text;
        log_error(text);
        return false;
    };
    std::error_code ec;
    // The database library takes no full path longer than its limit (512 bytes, where the system takes
    // 4096), and it would say only "unable to open database file": say which limit it is.
    {
        const std::string full = fs::absolute(file, ec).lexically_normal().string();
        constexpr size_t kLongestSuffix = sizeof(".new-journal") - 1;  // the longest side file made
        const size_t limit = prefs_vfs_max_path();
        if (!ec && full.size() + kLongestSuffix > limit)
            return fail("prefs: cannot use " + file.string() + ": its full path is " +
                        std::to_string(full.size()) + " bytes long, and the save store's database library " +
                        "takes at most " + std::to_string(limit) + " (" +
                        std::to_string(limit - kLongestSuffix) +
                        " for the store's file itself): use a shorter --data-dir");
        ec.clear();
    }
    if (file.has_parent_path()) {
        const fs::path dir = file.parent_path();
        fs::create_directories(dir, ec);
        if (ec) {
            const bool not_folder = fs::exists(dir) && !fs::is_directory(dir);
            return fail("prefs: cannot use the folder " + dir.string() + ": " +
                        (not_folder ? std::string("it is a file, not a folder") : ec.message()));
        }
    }
    if (fs::is_directory(file, ec))
        return fail("prefs: cannot use " + file.string() + ": it is a folder, not a file");

    // A file shorter than a header would be taken for an empty database and silently overwritten. Zero
    // bytes with a WAL is normal (nothing checkpointed yet); zero bytes without one is reported too.
    std::string why;
    Check check = Check::Ok;
    if (!path_exists(file)) {
        std::string error;
        if (!create_fresh(&error)) return fail("prefs: cannot create " + file.string() + ": " + error);
    }
    if (fs::is_regular_file(file, ec)) {
        const auto size = fs::file_size(file, ec);
        const fs::path wal = with_suffix(file, "-wal");
        std::error_code wal_ec;
        const bool has_wal = fs::is_regular_file(wal, wal_ec) && fs::file_size(wal, wal_ec) > 0;
        if (!ec && size < kHeaderBytes && (size > 0 || !has_wal)) {
            why = size == 0 ? "the file is empty (0 bytes)"
                            : "the file is " + std::to_string(size) + " byte" + (size == 1 ? "" : "s") +
                                  " long, shorter than a database header";
            check = Check::Corrupt;
        }
    }
    if (check == Check::Ok) check = open_and_load(rows, &why);
    if (check == Check::Failed &&
        ::access(file.parent_path().empty() ? "." : file.parent_path().c_str(), W_OK) != 0 &&
        !path_exists(with_suffix(file, "-wal"))) {
        // A read-only folder cannot take the WAL's side files; with no WAL left over, the file alone
        // holds everything and reads as it is.
        close();
        read_only_ = true;
        std::string unused;
        rows->clear();
        if (open_and_load(rows, &unused) == Check::Ok) {
            check = Check::Ok;
            notes_cannot_save_ = why;
        } else {
            close();
            rows->clear();
        }
        read_only_ = false;
    }
    notes->cannot_save = std::exchange(notes_cannot_save_, {});
    if (check == Check::Corrupt) {
        if (db_) salvage(rows, notes);
        close();
        notes->damaged = true;
        std::string moved = why;
        if (!set_aside(&moved)) return fail(moved);
        std::string again;
        std::vector<std::pair<std::string, PrefValue>> fresh;
        check = create_fresh(&again) ? open_and_load(&fresh, &again) : Check::Failed;
        notes->cannot_save = std::exchange(notes_cannot_save_, {});
        if (check != Check::Ok) {
            rows->clear();
            return fail(moved + "; " + "prefs: cannot use " + path_.string() + ": " + again);
        }
        notes->salvaged = rows->size();
        std::string what = moved;
        if (rows->empty()) {
            what += "; nothing could be read from it, started with empty preferences";
        } else {
            what +=
                "; copied the " + std::to_string(rows->size()) + " rows that still read into a fresh file";
            if (notes->lost_keys.empty() && notes->lost_range.empty()) what += "; no key was lost";
        }
        if (!notes->lost_keys.empty()) what += "; lost keys: " + join_keys(notes->lost_keys);
        if (!notes->lost_range.empty() && !rows->empty())
            what += "; rows " + notes->lost_range + " could not be read";
        *report = what;
        log_error(what);
    } else if (check != Check::Ok) {
        close();
        rows->clear();
        return fail("prefs: cannot use " + path_.string() + ": " + why);
    }

    // The test write: the header's user_version, rewritten with its own value, goes through the same
    // locks and files as a commit.
    if (notes->cannot_save.empty() && db_) {
        int version = 0;
        sqlite3_exec(
            db_, "PRAGMA user_version",
            [](void* out, int, char** values, char**) {
                *static_cast<int*>(out) = values[0] ? std::atoi(values[0]) : 0;
                return 0;
            },
            &version, nullptr);
        const std::string sql =
            "BEGIN IMMEDIATE; PRAGMA user_version = " + std::to_string(version) + "; COMMIT";
        const int rc = sqlite3_db_readonly(db_, "main") == 1
                           ? SQLITE_READONLY
                           : sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            notes->cannot_save = explain(rc);
            if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
        }
    }
    if (!notes->cannot_save.empty()) {
        const std::string text = "prefs: cannot save to " + path_.string() + ": " + notes->cannot_save +
                                 "; progress will not be saved";
        *report = report->empty() ? text : *report + "; " + text;
        log_error(text);
    }
    return true;
}

PrefsFile::Check PrefsFile::open_and_load(std::vector<std::pair<std::string, PrefValue>>* rows,
                                          std::string* why) {
    notes_cannot_save_.clear();
    auto fail = [&](int rc) {
        *why = is_corruption(rc) ? std::string(sqlite3_errmsg(db_)) : explain(rc);
        return is_corruption(rc) ? Check::Corrupt : Check::Failed;
    };
    std::string uri = "file:";
    for (const char c : path_.string()) {
        if (c == '%' || c == '?' || c == '#') {
            static const char* hex = "0123456789ABCDEF";
            uri += '%';
            uri += hex[(c >> 4) & 15];
            uri += hex[c & 15];
        } else {
            uri += c;
        }
    }
    if (read_only_) uri += "?immutable=1";
    const int flags = SQLITE_OPEN_URI |
                      (read_only_ ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);  // made by create_fresh
    int rc = sqlite3_open_v2(uri.c_str(), &db_, flags, prefs_vfs_name());
    if (rc != SQLITE_OK) {
        *why = explain(rc);
        return Check::Failed;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // Until the file is known to be good nothing may change it: closing must not checkpoint a WAL into
    // a damaged file, and the switch to WAL mode (which rewrites the header) comes after the checks.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_wal_autocheckpoint(db_, 0);
    sqlite3_wal_hook(db_, on_wal_commit, &wal_pages_);
    // Must come before the first read: a WAL file opened in this mode never uses shared memory.
    if (exclusive_ &&
        (rc = sqlite3_exec(db_, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr)) != SQLITE_OK)
        return fail(rc);

    // The first statement reads the header, so a file that is not a database fails here.
    std::string check;
    rc = sqlite3_exec(
        db_, "PRAGMA quick_check(1)",
        [](void* out, int, char** values, char**) {
            *static_cast<std::string*>(out) = values[0] ? values[0] : "";
            return 0;
        },
        &check, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    if (check != "ok") {
        *why = "integrity check failed: " + check;
        return Check::Corrupt;
    }
    bool has_table = false;
    rc = sqlite3_exec(
        db_, "SELECT 1 FROM sqlite_schema WHERE name = 'prefs'",
        [](void* out, int, char**, char**) {
            *static_cast<bool*>(out) = true;
            return 0;
        },
        &has_table, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    if (has_table) {
        const Check loaded = load(rows, why);
        if (loaded != Check::Ok) return loaded;
    }

    // These write; a file that reads but refuses them is still used, for reading only.
    for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", kCreateTable}) {
        rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) continue;
        if (is_corruption(rc) || !has_table) return fail(rc);
        notes_cannot_save_ = explain(rc);
        break;
    }
    if (notes_cannot_save_.empty()) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    commit_sync_ = true;
    if (!prepare_statements(why)) return Check::Failed;
    return Check::Ok;
}

PrefsFile::Check PrefsFile::load(std::vector<std::pair<std::string, PrefValue>>* rows, std::string* why) {
    auto fail = [&](int rc) {
        *why = std::string("cannot read the table: ") + sqlite3_errmsg(db_);
        return is_corruption(rc) || (rc & 0xff) == SQLITE_ERROR ? Check::Corrupt : Check::Failed;
    };
    sqlite3_stmt* select = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT key, type, value FROM prefs", -1, &select, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        std::string key(k ? k : "", static_cast<size_t>(sqlite3_column_bytes(select, 0)));
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
        const std::string type = t ? t : "";
        if (type == "int") {
            rows->emplace_back(std::move(key), static_cast<int>(sqlite3_column_int64(select, 2)));
        } else if (type == "float") {
            const float f = sqlite3_column_type(select, 2) == SQLITE_NULL
                                ? std::numeric_limits<float>::quiet_NaN()
                                : static_cast<float>(sqlite3_column_double(select, 2));
            rows->emplace_back(std::move(key), f);
        } else if (type == "text") {
            const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(select, 2));
            rows->emplace_back(std::move(key),
                               std::string(v ? v : "", static_cast<size_t>(sqlite3_column_bytes(select, 2))));
        } else {
            log_warning("prefs: " + path_.string() + ": key \"" + key + "\" has unknown type \"" + type +
                        "\"; ignored");
        }
    }
    const Check result = rc == SQLITE_DONE ? Check::Ok : fail(rc);
    sqlite3_finalize(select);
    return result;
}

// Reads every row that still reads from the damaged file: in key order until a damaged page stops the
// scan, then onward from past the last key read, then backward from the end. Rows whose value does not
// match their type are named as lost; the keys between the two scans cannot be named, only bounded.
void PrefsFile::salvage(std::vector<std::pair<std::string, PrefValue>>* rows, PrefsOpenNotes* notes) {
    rows->clear();
    std::map<std::string, PrefValue> found;
    std::vector<std::string> lost;
    auto read_rows = [&](const char* sql, const std::string* after, std::string* first, std::string* last) {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db_, sql, -1, &st, nullptr);
        if (rc != SQLITE_OK) return rc;
        if (after) sqlite3_bind_text(st, 1, after->data(), static_cast<int>(after->size()), SQLITE_TRANSIENT);
        int n = 0;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            std::string key(k ? k : "", static_cast<size_t>(sqlite3_column_bytes(st, 0)));
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            const std::string type = t ? t : "";
            const int kind = sqlite3_column_type(st, 2);
            if (type == "int" && kind == SQLITE_INTEGER) {
                found.insert_or_assign(key, static_cast<int>(sqlite3_column_int64(st, 2)));
            } else if (type == "float" &&
                       (kind == SQLITE_FLOAT || kind == SQLITE_INTEGER || kind == SQLITE_NULL)) {
                found.insert_or_assign(key, kind == SQLITE_NULL
                                                ? std::numeric_limits<float>::quiet_NaN()
                                                : static_cast<float>(sqlite3_column_double(st, 2)));
            } else if (type == "text" && kind == SQLITE_TEXT) {
                const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
                found.insert_or_assign(
                    key, std::string(v ? v : "", static_cast<size_t>(sqlite3_column_bytes(st, 2))));
            } else {
                lost.push_back(key);
            }
            if (n++ == 0 && first) *first = key;
            if (last) *last = key;
        }
        sqlite3_finalize(st);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    };
    std::string last, from_end;
    bool have_last = false;
    int rc = read_rows("SELECT key, type, value FROM prefs ORDER BY key", nullptr, nullptr, &last);
    have_last = !found.empty() || !lost.empty();
    if (rc == SQLITE_OK) {
        // Every row read; the damage lies elsewhere (free pages, the schema's own pages).
    } else {
        // Past a damaged page: the next key after the last one read may lie beyond it.
        for (int tries = 0; tries < 64 && have_last; ++tries) {
            std::string next_last = last;
            const size_t before = found.size() + lost.size();
            rc = read_rows("SELECT key, type, value FROM prefs WHERE key > ?1 ORDER BY key", &last, nullptr,
                           &next_last);
            last = next_last;
            if (rc == SQLITE_OK || found.size() + lost.size() == before) break;
        }
        if (rc != SQLITE_OK) {
            const std::string* after = have_last ? &last : nullptr;
            std::string smallest;
            const size_t before = found.size() + lost.size();
            read_rows(after ? "SELECT key, type, value FROM prefs WHERE key > ?1 ORDER BY key DESC"
                            : "SELECT key, type, value FROM prefs ORDER BY key DESC",
                      after, nullptr, &smallest);
            const bool read_back = found.size() + lost.size() > before;
            notes->lost_range = std::string(have_last ? "after " + in_quotes(last) : "from the first key") +
                                (read_back ? " and before " + in_quotes(smallest) : " to the end");
        }
    }
    for (auto& [key, value] : found) rows->emplace_back(key, std::move(value));
    notes->lost_keys = std::move(lost);
}

bool PrefsFile::set_aside(std::string* report) {
    const std::string base = path_.string() + ".corrupt-" + clock().now().format("yyyyMMdd-HHmmss");
    fs::path aside = base;
    for (int n = 1; path_exists(aside) || path_exists(with_suffix(aside, "-wal")) ||
                    path_exists(with_suffix(aside, "-shm")) || path_exists(with_suffix(aside, "-journal"));
         ++n)
        aside = base + "-" + std::to_string(n);

    const std::string why = *report;
    std::error_code ec;
    fs::rename(path_, aside, ec);
    if (ec) {
        *report = "prefs: " + path_.string() + " is unusable (" + why + ") and could not be moved to " +
                  aside.string() + ": " + ec.message();
        return false;
    }
    // The side files belong to the old file: a WAL or a rollback journal left in place would be replayed
    // into the fresh one, and what they hold is part of what is kept.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const fs::path from = with_suffix(path_, suffix);
        if (!path_exists(from)) continue;
        fs::rename(from, with_suffix(aside, suffix), ec);
        if (ec) {
            *report = "prefs: " + path_.string() + " is unusable (" + why + "); moved it to " +
                      aside.string() + " but could not move " + from.string() + ": " + ec.message();
            return false;
        }
    }
    *report = "prefs: " + path_.string() + " is unusable (" + why + "); moved it to " + aside.string();
    return true;
}

// A new file is made complete under another name and renamed into place, so that a kill while it is
// made never leaves an empty or half-made file to be taken for a damaged one. If it cannot be made,
// the open that follows says why.
bool PrefsFile::create_fresh(std::string* error) {
    const fs::path temp = with_suffix(path_, ".new");
    std::error_code ec;
    fs::remove(temp, ec);
    fs::remove(with_suffix(temp, "-journal"), ec);  // left by a kill while a former one was made
    prefs_vfs_take_write_errno();
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(temp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, prefs_vfs_name());
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr);
    sqlite3_close(db);
    if (rc == SQLITE_OK) {
        fs::rename(temp, path_, ec);
        if (!ec) return true;
        *error = ec.message();
    } else {
        last_errno_ = prefs_vfs_take_write_errno();
        *error = explain(rc);
    }
    fs::remove(temp, ec);
    fs::remove(with_suffix(temp, "-journal"), ec);
    return false;
}

bool PrefsFile::prepare_statements(std::string* why) {
    if (sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)", -1,
                           &upsert_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1", -1, &erase_, nullptr) != SQLITE_OK) {
        *why = sqlite3_errmsg(db_);
        return false;
    }
    return true;
}

void PrefsFile::finalize_statements() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(erase_);
    upsert_ = erase_ = nullptr;
}

void PrefsFile::close() {
    if (!db_) return;
    finalize_statements();
    sqlite3_close(db_);
    db_ = nullptr;
    wal_pages_ = 0;
}

int PrefsFile::write(const PrefsBatch& batch, std::string* error) {
    int rc = SQLITE_OK;
    prefs_vfs_take_write_errno();
    last_errno_ = 0;
    auto run = [&](sqlite3_stmt* stmt) {
        rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
        return rc == SQLITE_OK;
    };
    auto run_sql = [&](const char* sql) {
        rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
        return rc == SQLITE_OK;
    };
    if (!db_) {
        *error = "the file is not open";
        return SQLITE_MISUSE;
    }
    bool ok = run_sql("BEGIN");
    if (ok && batch.clear_all) ok = run_sql("DELETE FROM prefs");
    for (auto it = batch.writes.begin(); ok && it != batch.writes.end(); ++it) {
        const std::string& key = it->first;
        if (!it->second) {
            sqlite3_bind_text(erase_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            ok = run(erase_);
            continue;
        }
        const PrefValue& value = *it->second;
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_text(upsert_, 2, type_name(value), -1, SQLITE_STATIC);
        if (const int* i = std::get_if<int>(&value)) {
            sqlite3_bind_int(upsert_, 3, *i);
        } else if (const float* f = std::get_if<float>(&value)) {
            if (std::isnan(*f))
                sqlite3_bind_null(upsert_, 3);
            else
                sqlite3_bind_double(upsert_, 3, static_cast<double>(*f));
        } else {
            const std::string& s = std::get<std::string>(value);
            sqlite3_bind_text(upsert_, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
        }
        ok = run(upsert_);
    }
    if (ok) ok = run_sql("COMMIT");
    if (!ok) {
        last_errno_ = prefs_vfs_take_write_errno();
        *error = explain(rc);
        if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
    }
    return ok ? SQLITE_OK : rc;
}

bool PrefsFile::checkpoint(bool truncate, std::string* error) {
    if (!db_) {
        *error = "the file is not open";
        return false;
    }
    if (!commit_sync_) exec("PRAGMA synchronous=NORMAL");
    int log_pages = 0, done_pages = 0;
    const int rc = sqlite3_wal_checkpoint_v2(
        db_, nullptr, truncate ? SQLITE_CHECKPOINT_TRUNCATE : SQLITE_CHECKPOINT_PASSIVE, &log_pages,
        &done_pages);
    if (!commit_sync_) exec("PRAGMA synchronous=OFF");
    if (rc != SQLITE_OK) {
        *error = explain(rc);
        return false;
    }
    if (done_pages >= log_pages) wal_pages_ = 0;
    return true;
}

void PrefsFile::set_commit_sync(bool on) {
    commit_sync_ = on;
    if (db_) exec(on ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=OFF");
}

bool PrefsFile::exec(const char* sql) const {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string PrefsFile::explain(int rc) const {
    const int primary = rc & 0xff;
    int sys = std::exchange(last_errno_, 0);
    if (sys == 0 && db_) sys = sqlite3_system_errno(db_);
    const std::string sys_text = sys ? std::string(" (") + std::strerror(sys) + ")" : "";
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return path_.string() + " is locked by another process";
    if (sys == ENOSPC) return "the disk is full" + sys_text;
    if (sys == EFBIG) return "the file-size limit is reached" + sys_text;
    std::error_code ec;
    const fs::path dir = path_.has_parent_path() ? path_.parent_path() : fs::path(".");
    if (fs::is_directory(path_, ec)) return path_.string() + " is a folder, not a file";
    if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) return dir.string() + " is not a folder";
    if (::access(dir.c_str(), X_OK) != 0) {
        const int e = errno;
        return "the folder " + dir.string() + " cannot be opened (" + std::strerror(e) + ")";
    }
    if (::access(dir.c_str(), W_OK) != 0) {
        const int e = errno;
        return "the folder " + dir.string() + " is read-only (" + std::strerror(e) + ")";
    }
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const fs::path p = with_suffix(path_, suffix);
        if (path_exists(p) && ::access(p.c_str(), W_OK) != 0) {
            const int e = errno;
            return p.string() + " is read-only (" + std::strerror(e) + ")";
        }
    }
    const char* message = db_ && sqlite3_errcode(db_) == rc ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    return std::string(message) + sys_text;
}

PrefsCheckpointer::~PrefsCheckpointer() {
    close();
}

bool PrefsCheckpointer::open(const fs::path& file, std::string* error) {
    close();
    const int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, prefs_vfs_name());
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        sqlite3_wal_autocheckpoint(db_, 0);
        if (sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) == SQLITE_OK)
            return true;
    }
    *error = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    close();
    return false;
}

void PrefsCheckpointer::close() {
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

bool PrefsCheckpointer::checkpoint(std::string* error) {
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc == SQLITE_OK || (rc & 0xff) == SQLITE_BUSY) return true;  // busy: the next one catches up
    *error = sqlite3_errmsg(db_);
    return false;
}

}  // namespace eng
