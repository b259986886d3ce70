#pragma once
// Opening a web address in the system's browser or store application.
//
// The address goes to `xdg-open` as a single argument through posix_spawnp, never through a shell, so
// no character in it is interpreted. Every accepted address is recorded in order (the driver prints the
// record); headless runs only record, so tests and bots never launch a browser. An address is refused
// when it has no scheme ("https:", "market:"), starts with '-' (it would read as an option) or holds
// control characters.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// True when the address was accepted (recorded, and launched when not headless).
bool open_url(const std::string& url);
// The address that shows a file shipped with the game: a file: address of FILE (an absolute path) on the
// desktop; in the browser, PAGE_PATH resolved against the page, which serves such files beside itself.
std::string shipped_file_address(const std::filesystem::path& file, const std::string& page_path);
// Addresses accepted since the last call, in order.
std::vector<std::string> take_opened_urls();

// Whether open_url accepts the address (see above).
bool is_openable_url(std::string_view url);
// Starts PROGRAM (looked up on PATH) with URL as its one argument and does not wait for it; finished
// children are reaped on later calls. False when the program cannot be started.
bool spawn_url_program(const std::string& program, const std::string& url);

}  // namespace eng
