#pragma once
// What the browser build adds to the platform layer (browser_web.cpp; nothing of it on the desktop):
// the persistent file system behind the data folder, haptics through navigator.vibrate, web addresses
// opened in a new tab, and the device's reduced-motion preference.
#include <string>

namespace eng::browser {

// Haptics: a device that records like the desktop one and also vibrates where the browser can.
void install_services();

// Copies the data folder's changed files to IndexedDB. Requests made while a copy is running are
// coalesced into one more copy after it, so at most one is in flight. `now` (the page is being hidden)
// starts it at once instead of on the next idle moment.
void persist_storage(bool now);
// True while copies to IndexedDB fail, after one more on a reopened database (see persist_storage).
bool persist_failing();

// Opens ADDRESS in a new browser tab (the store link).
void open_in_new_tab(const std::string& address);

// True when the player asked the device for less motion (the prefers-reduced-motion media query).
bool prefers_reduced_motion();

// PATH (relative, "third-party-notices.txt") resolved against the page's address.
std::string page_address(const std::string& path);

}  // namespace eng::browser
