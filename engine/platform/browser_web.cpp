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
EM_JS(void, js_persist, (int now), {
    const s = Module.csPersistState || (Module.csPersistState = {busy : false, again : false, timer : 0, count : 0});
    const start = () => {
        s.timer = 0;
        if (s.busy) {
            s.again = true;
            return;
        }
        s.busy = true;
        FS.syncfs(false, err => {
            s.busy = false;
            s.count++;
            if (err) console.error("cabinet-sort: saving to IndexedDB failed: " + err);
            if (s.again) {
                s.again = false;
                start();
            }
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
