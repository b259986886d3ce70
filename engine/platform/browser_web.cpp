// The browser's platform services. The data folder (/data) is an IndexedDB-backed file system mounted
// and loaded by the page before the game starts (web/index.html); persisting copies changed files back.
#include "engine/platform/browser.h"

#include <emscripten/emscripten.h>

#include <algorithm>

#include "engine/platform/haptics.h"

namespace eng::browser {
namespace {

// The JavaScript below keeps its own layout.
// clang-format off
// One copy in flight at a time; a request during a copy runs one more copy when it ends.
//
// A copy that fails drops the cached connection to the data folder's database and runs once more on a
// fresh one: the connection closes under the game when the site's storage is cleared or the browser
// closes it ("InvalidStateError: The database connection is closing"), and a deleted database is made
// again with every file. A connection asked to make way (another page deleting or upgrading the
// database) closes at once instead of blocking it. While copies fail, `failing` is set (the game tells
// the player) and one more is tried every few seconds.
EM_JS(void, js_persist, (int now), {
    const s = Module.csPersistState ||
              (Module.csPersistState = {busy : false, again : false, timer : 0, count : 0, failing : false, retry : 0});
    // The library's reconcile opens its transaction unguarded: on a connection that closed after the
    // file list was read the exception escaped and the copy never ended (no more copies ran).
    if (!IDBFS.csGuarded) {
        IDBFS.csGuarded = true;
        const reconcile = IDBFS.reconcile;
        IDBFS.reconcile = (src, dst, callback) => {
            try {
                return reconcile(src, dst, callback);
            } catch (e) {
                callback(e);
            }
        };
    }
    const forget = () => {
        for (const name of Object.keys(IDBFS.dbs)) {
            try {
                IDBFS.dbs[name].close();
            } catch (e) {
            }
            delete IDBFS.dbs[name];
        }
    };
    const watch = () => {
        for (const name of Object.keys(IDBFS.dbs)) {
            const db = IDBFS.dbs[name];
            if (db.csWatched) continue;
            db.csWatched = true;
            const drop = () => {
                if (IDBFS.dbs[name] === db) delete IDBFS.dbs[name];
            };
            db.onclose = drop;
            db.onversionchange = () => {
                db.close();
                drop();
            };
        }
    };
    const start = () => {
        s.timer = 0;
        if (s.busy) {
            s.again = true;
            return;
        }
        s.busy = true;
        const finish = err => {
            s.busy = false;
            s.count++;
            watch();
            if (err && !s.failing) console.error("cabinet-sort: saving to IndexedDB failed: " + err);
            s.failing = !!err;
            if (s.failing && !s.retry) s.retry = setTimeout(() => {
                s.retry = 0;
                start();
            }, 5000);
            if (s.again) {
                s.again = false;
                start();
            }
        };
        watch();
        FS.syncfs(false, err => {
            if (!err) return finish(null);
            forget();
            FS.syncfs(false, finish);
        });
    };
    if (now) {
        if (s.timer) clearTimeout(s.timer);
        start();
    } else if (!s.timer) {
        s.timer = setTimeout(start, 0);
    }
});

EM_JS(int, js_prefers_reduced_motion, (), {
    return (typeof matchMedia === 'function' && matchMedia('(prefers-reduced-motion: reduce)').matches) ? 1 : 0;
});

EM_JS(int, js_persist_failing, (), {
    return Module.csPersistState && Module.csPersistState.failing ? 1 : 0;
});

EM_JS(void, js_vibrate, (int ms), {
    if (navigator.vibrate) navigator.vibrate(ms);
});

EM_JS(void, js_open_tab, (const char* address), {
    window.open(UTF8ToString(address), "_blank", "noopener");
});

// Writes the absolute address of PATH into OUT (SIZE bytes, cut to fit); returns its length.
EM_JS(int, js_page_address, (const char* path, char* out, int size), {
    const href = new URL(UTF8ToString(path), document.baseURI).href;
    stringToUTF8(href, out, size);
    return lengthBytesUTF8(href);
});
// clang-format on

// Milliseconds of vibration for each pattern (a browser has only plain vibration).
int vibration_ms(HapticPattern p) {
    switch (p) {
        case HapticPattern::Selection:
        case HapticPattern::LightImpact:
            return 10;
        case HapticPattern::MediumImpact:
            return 20;
        case HapticPattern::HeavyImpact:
        case HapticPattern::Warning:
            return 35;
        case HapticPattern::Failure:
            return 50;
        default:
            return 25;
    }
}

class BrowserHaptics : public RecordingHaptics {
public:
    void play(HapticPattern pattern) override {
        RecordingHaptics::play(pattern);
        js_vibrate(vibration_ms(pattern));
    }
};

}  // namespace

void install_services() {
    set_haptics(std::make_unique<BrowserHaptics>());
}

void persist_storage(bool now) {
    js_persist(now ? 1 : 0);
}

bool prefers_reduced_motion() {
    return js_prefers_reduced_motion() != 0;
}

bool persist_failing() {
    return js_persist_failing() != 0;
}

void open_in_new_tab(const std::string& address) {
    js_open_tab(address.c_str());
}

std::string page_address(const std::string& path) {
    std::string out(4096, '\0');
    const int n = js_page_address(path.c_str(), out.data(), static_cast<int>(out.size()));
    out.resize(static_cast<size_t>(std::min<int>(n, static_cast<int>(out.size()) - 1)));
    return out;
}

}  // namespace eng::browser

// The page calls this on `pagehide`, when no frame may run again.
extern "C" EMSCRIPTEN_KEEPALIVE void cs_web_persist_now() {
    eng::browser::persist_storage(true);
}
