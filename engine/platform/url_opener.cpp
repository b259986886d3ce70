/*
 * Checks web addresses, records them and hands them to the system. An address that passes is
 * recorded first, then launched through xdg-open or a browser tab unless the app is headless.
 * Launched children are not waited for: their pids are kept and each new launch collects those
 * that have finished. The record and the pid list are unlocked globals, so calls must not overlap
 * between threads.
 */
#include "engine/platform/url_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/core/app.h"
#include "engine/core/log.h"
#ifdef __EMSCRIPTEN__
#include "engine/platform/browser.h"
#endif

extern char** environ;

namespace eng {
namespace {

std::vector<std::string> g_opened;  // since the last take_opened_urls()
std::vector<pid_t> g_children;      // launched and not yet reaped

// Reaps the children that have finished, so none stays a zombie.
void reap_finished() {
    // waitpid gives 0 while the child still runs, so only then does the entry stay; its pid (just
    // reaped) or -1 (no such child) drops it.
    std::erase_if(g_children, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

}  // namespace

bool is_openable_url(std::string_view url) {
    // The first colon ends the scheme: "market:x" passes, while "a/b:c" fails at the slash.
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return false;  // also rules out a leading '-'
    for (size_t i = 1; i < colon; ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return std::none_of(url.begin(), url.end(), [](char ch) {
        // Without the cast, UTF-8 bytes could be negative where char is signed and would count as
        // control characters.
        const auto c = static_cast<unsigned char>(ch);
        return c < 0x20 || c == 0x7f;
    });
}

bool spawn_url_program(const std::string& program, const std::string& url) {
    reap_finished();
    // argv needs writable strings, hence the copies.
    std::string prog = program;
    std::string arg = url;
    char* argv[] = {prog.data(), arg.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    g_children.push_back(pid);
    return true;
}

bool open_url(const std::string& url) {
    if (!is_openable_url(url)) {
        log_error("open_url: refused an address without a scheme, with a leading '-' or control characters");
        return false;
    }
    // Recorded before launching, so a failed start still leaves the address in the record and
    // returns true.
    g_opened.push_back(url);
#ifdef __EMSCRIPTEN__
    if (!app().headless) browser::open_in_new_tab(url);
#else
    if (!app().headless && !spawn_url_program("xdg-open", url))
        log_error("open_url: could not start xdg-open");
#endif
    return true;
}

std::string shipped_file_address(const std::filesystem::path& file, const std::string& page_path) {
#ifdef __EMSCRIPTEN__
    (void)file;
    return browser::page_address(page_path);
#else
    (void)page_path;
    // Percent-encoded but for the characters a path keeps as they are.
    static const char* kHex = "0123456789ABCDEF";
    std::string out = "file://";
    for (const unsigned char c : std::filesystem::absolute(file).lexically_normal().string()) {
        if (std::isalnum(c) || std::strchr("/-._~", c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High half first: a space (0x20) becomes "%20".
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
#endif
}

std::vector<std::string> take_opened_urls() {
    std::vector<std::string> out;
    out.swap(g_opened);
    return out;
}

}  // namespace eng
