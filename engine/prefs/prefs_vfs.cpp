// A pass-through SQLite file system over the default one. Every method forwards to the real file; write
// and sync first consult the fault settings (prefs_faults.h), which are off unless a test sets them.
#include "engine/prefs/prefs_vfs.h"

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/prefs/prefs_faults.h"

namespace eng {
namespace {

// Atomics, because SQLite may call the file methods on several threads while a test sets or reads
// these.
std::atomic<long> g_sync_delay_ms{0};
std::atomic<long> g_fail_from{0};  // 0: never
std::atomic<long> g_writes{0};
std::atomic<long> g_syncs{0};
// Set by x_write on failure and cleared only by prefs_vfs_take_write_errno; a later successful
// write leaves it standing. Per thread, so one thread cannot pick up another's failure.
thread_local int t_write_errno = 0;

// SQLite allocates szOsFile bytes and hands them over as a sqlite3_file*, so base must stay the
// first member for the casts to hold.
struct File {
    sqlite3_file base;
    sqlite3_file* real;  // follows this struct in the same allocation
};

sqlite3_file* real(sqlite3_file* f) {
    return reinterpret_cast<File*>(f)->real;
}

int x_close(sqlite3_file* f) {
    sqlite3_file* r = real(f);
    // A real file without methods was not opened, so there is nothing to close.
    const int rc = r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
    f->pMethods = nullptr;
    return rc;
}
int x_read(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) {
    return real(f)->pMethods->xRead(real(f), buf, n, off);
}
int x_write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
    // Counts attempts from 1, including those refused below. With g_fail_from at 3, writes 1 and 2
    // go through and the third and later ones fail.
    const long count = ++g_writes;
    const long from = g_fail_from.load();
    if (from > 0 && count >= from) {
        // Imitates a full disk without touching the real file: SQLite gets its code, the caller
        // gets the errno.
        t_write_errno = ENOSPC;
        return SQLITE_FULL;
    }
    const int rc = real(f)->pMethods->xWrite(real(f), buf, n, off);
    // Read straight after the call, before another library call can overwrite errno.
    if (rc != SQLITE_OK) t_write_errno = errno;
    return rc;
}
int x_truncate(sqlite3_file* f, sqlite3_int64 size) {
    return real(f)->pMethods->xTruncate(real(f), size);
}
int x_sync(sqlite3_file* f, int flags) {
    // Counted before the delay and the real sync, so a sync that then fails is counted too.
    ++g_syncs;
    if (const long ms = g_sync_delay_ms.load(); ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return real(f)->pMethods->xSync(real(f), flags);
}
int x_file_size(sqlite3_file* f, sqlite3_int64* size) {
    return real(f)->pMethods->xFileSize(real(f), size);
}
int x_lock(sqlite3_file* f, int level) {
    return real(f)->pMethods->xLock(real(f), level);
}
int x_unlock(sqlite3_file* f, int level) {
    return real(f)->pMethods->xUnlock(real(f), level);
}
int x_check_reserved(sqlite3_file* f, int* out) {
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int x_file_control(sqlite3_file* f, int op, void* arg) {
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int x_sector_size(sqlite3_file* f) {
    return real(f)->pMethods->xSectorSize(real(f));
}
int x_device_characteristics(sqlite3_file* f) {
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
int x_shm_map(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
}
int x_shm_lock(sqlite3_file* f, int offset, int n, int flags) {
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void x_shm_barrier(sqlite3_file* f) {
    real(f)->pMethods->xShmBarrier(real(f));
}
int x_shm_unmap(sqlite3_file* f, int delete_flag) {
    return real(f)->pMethods->xShmUnmap(real(f), delete_flag);
}
int x_fetch(sqlite3_file* f, sqlite3_int64 off, int n, void** out) {
    return real(f)->pMethods->xFetch(real(f), off, n, out);
}
int x_unfetch(sqlite3_file* f, sqlite3_int64 off, void* p) {
    return real(f)->pMethods->xUnfetch(real(f), off, p);
}

// Version 2: no memory-mapped reads (xFetch), so every read and write goes through the methods above.
const sqlite3_io_methods kMethods = {
    2,
    x_close,
    x_read,
    x_write,
    x_truncate,
    x_sync,
    x_file_size,
    x_lock,
    x_unlock,
    x_check_reserved,
    x_file_control,
    x_sector_size,
    x_device_characteristics,
    x_shm_map,
    x_shm_lock,
    x_shm_barrier,
    x_shm_unmap,
    x_fetch,
    x_unfetch,
};

// SQLite keeps the pointer it is given at registration, so this object has to outlive every
// connection.
sqlite3_vfs g_vfs;
sqlite3_vfs* g_real = nullptr;

int x_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags) {
    File* file = reinterpret_cast<File*>(f);
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    // Zeroed so that pMethods reads as null if the real xOpen returns without setting it; the test
    // below depends on that.
    std::memset(file->real, 0, static_cast<size_t>(g_real->szOsFile));
    const int rc = g_real->xOpen(g_real, name, file->real, flags, out_flags);
    // SQLite calls xClose even after a failed xOpen when pMethods is set, so this mirrors whether
    // the real file needs closing.
    f->pMethods = file->real->pMethods ? &kMethods : nullptr;
    return rc;
}

}  // namespace

const char* prefs_vfs_name() {
    static std::once_flag once;
    std::call_once(once, [] {
        g_real = sqlite3_vfs_find(nullptr);
        // The copy keeps the default system's other functions, such as delete and access, so only
        // opening is redirected.
        g_vfs = *g_real;
        g_vfs.zName = "cabinet-prefs";
        // Room for File plus the real file placed right behind it by x_open.
        g_vfs.szOsFile = static_cast<int>(sizeof(File)) + g_real->szOsFile;
        g_vfs.xOpen = x_open;
        g_vfs.pNext = nullptr;
        // The 0 keeps the default file system as it is: only connections that ask for this name
        // use it.
        sqlite3_vfs_register(&g_vfs, 0);
    });
    return g_vfs.zName;
}

size_t prefs_vfs_max_path() {
    // Registration fills g_vfs; before it mxPathname is still zero.
    prefs_vfs_name();
    return static_cast<size_t>(g_vfs.mxPathname);
}

int prefs_vfs_take_write_errno() {
    return std::exchange(t_write_errno, 0);
}

namespace prefs_faults {

void set_sync_delay(std::chrono::milliseconds delay) {
    g_sync_delay_ms = static_cast<long>(delay.count());
}
// Restarts both counters, so n is counted from this call. Passing 0 turns the failures off and
// still resets the counts.
void fail_writes_from(long n) {
    g_writes = 0;
    g_syncs = 0;
    g_fail_from = n;
}
long writes() {
    return g_writes.load();
}
long syncs() {
    return g_syncs.load();
}

}  // namespace prefs_faults
}  // namespace eng
