// The preferences file: one SQLite table in WAL mode.
//
// Schema: prefs(key TEXT PRIMARY KEY, type TEXT, value) WITHOUT ROWID, type one of "int", "float", "text".
// The value column has no declared type on purpose: a REAL column would store integral floats as
// integers and lose the sign of -0.0. Floats are stored as the exact double of the float and read back
// as float, so they round-trip bit for bit; NaN (which SQLite turns into NULL) reads back as NaN.
//
// The connection runs with synchronous=NORMAL and automatic checkpoints off: commits append to the WAL
// without syncing (a killed process loses nothing that was committed), and checkpoints, which sync, are
// run by whoever owns the connection at a moment of its choosing (the store's writer thread).
//
// A file that fails to open as a database, fails `PRAGMA quick_check` or whose table cannot be read is
// renamed to "<file>.corrupt-<yyyyMMdd-HHmmss>[-N]" together with its -wal and -shm files, so that
// nothing is lost, and a fresh file takes its place.
#include "engine/prefs/prefs_file.h"

#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <system_error>

#include "engine/core/clock.h"
#include "engine/core/log.h"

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
                     std::string* report, bool exclusive) {
    close();
    path_ = file;
    exclusive_ = exclusive;
    report->clear();
    rows->clear();
    if (file.has_parent_path()) {
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        if (ec) {
            *report = "prefs: cannot create the folder " + file.parent_path().string() + ": " + ec.message();
            log_error(*report);
            return false;
        }
    }

    std::string why;
    Check check = open_and_load(rows, &why);
    if (check == Check::Corrupt) {
        close();
        rows->clear();
        if (!set_aside(&why)) {
            *report = why;
            log_error(*report);
            return false;
        }
        *report = why;  // set_aside() already logged it
        std::string again;
        check = open_and_load(rows, &again);
        if (check != Check::Ok) why = again;
    }
    if (check != Check::Ok) {
        close();
        rows->clear();
        const std::string failed = "prefs: cannot use " + path_.string() + ": " + why;
        *report = report->empty() ? failed : *report + "; " + failed;
        log_error(failed);
        return false;
    }
    return true;
}

PrefsFile::Check PrefsFile::open_and_load(std::vector<std::pair<std::string, PrefValue>>* rows,
                                          std::string* why) {
    auto fail = [&](int rc) {
        *why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        return is_corruption(rc) ? Check::Corrupt : Check::Failed;
    };
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 2000);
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

    for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", kCreateTable}) {
        rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return fail(rc);
    }
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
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

bool PrefsFile::set_aside(std::string* report) {
    const std::string base = path_.string() + ".corrupt-" + clock().now().format("yyyyMMdd-HHmmss");
    fs::path aside = base;
    for (int n = 1; path_exists(aside) || path_exists(with_suffix(aside, "-wal")) ||
                    path_exists(with_suffix(aside, "-shm"));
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
    // The WAL belongs to the old file: left in place it would be replayed into the fresh one.
    for (const char* suffix : {"-wal", "-shm"}) {
        const fs::path from = with_suffix(path_, suffix);
        if (!path_exists(from)) continue;
        fs::rename(from, with_suffix(aside, suffix), ec);
        if (ec) {
            *report = "prefs: " + path_.string() + " is unusable (" + why + "); moved it to " +
                      aside.string() + " but could not move " + from.string() + ": " + ec.message();
            return false;
        }
    }
    *report = "prefs: " + path_.string() + " is unusable (" + why + "); moved it to " + aside.string() +
              " and started with empty preferences";
    log_error(*report);
    return true;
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

bool PrefsFile::write(const PrefsBatch& batch, std::string* error) {
    auto run = [&](sqlite3_stmt* stmt) {
        const int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return rc == SQLITE_DONE;
    };
    bool ok = sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (ok && batch.clear_all)
        ok = sqlite3_exec(db_, "DELETE FROM prefs", nullptr, nullptr, nullptr) == SQLITE_OK;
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
    if (ok) ok = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) {
        *error = sqlite3_errmsg(db_);
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return ok;
}

bool PrefsFile::checkpoint(bool truncate, std::string* error) {
    int log_pages = 0, done_pages = 0;
    const int rc = sqlite3_wal_checkpoint_v2(
        db_, nullptr, truncate ? SQLITE_CHECKPOINT_TRUNCATE : SQLITE_CHECKPOINT_PASSIVE, &log_pages,
        &done_pages);
    if (rc != SQLITE_OK) {
        *error = sqlite3_errmsg(db_);
        return false;
    }
    if (done_pages >= log_pages) wal_pages_ = 0;
    return true;
}

}  // namespace eng
