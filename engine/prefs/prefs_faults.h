#pragma once
// Faults injected into the preferences store's file layer, for tests and benchmarks: every file the
// store opens goes through it. Settings are process-wide and take effect at once, on every thread.
#include <chrono>

namespace eng::prefs_faults {

// Every sync of a store file waits this long first (a slow disk). Zero: no delay.
void set_sync_delay(std::chrono::milliseconds delay);
// Writes to store files fail as "disk full" from the n-th write from now on (1: the next one) until
// this is called again; 0: no failures. Also restarts the count of writes().
void fail_writes_from(long n);
// Writes and syncs since the last fail_writes_from() call (failed writes included).
long writes();
long syncs();

}  // namespace eng::prefs_faults
