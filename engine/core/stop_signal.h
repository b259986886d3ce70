#pragma once
// Stop signals: SIGTERM, SIGINT and SIGHUP end the game the way a quit does, with what is pending saved.
//
// The handler only records the signal and writes one byte to a pipe (both async-signal-safe); the main
// thread sees it through stop_signal() between frames and commands, and a read that waits for script
// input (StopAwareInput) wakes on the pipe, so a signal that comes while the game waits is not lost.
// SIGPIPE is ignored: writing to an output whose reader went away fails as a write error the driver
// reports, instead of killing the game before it saves.
#include <streambuf>
#include <string>

namespace eng {

// Installs the handlers once per process (later calls do nothing). Not in the browser.
void install_stop_signals();
// The stop signal that came (SIGTERM, SIGINT, SIGHUP), or 0.
int stop_signal();
// "SIGTERM" for SIGTERM, "signal N" for others.
std::string signal_name(int signal);

// Reads a file descriptor (a script on standard input) unbuffered by stdio, waking when a stop signal
// comes: the read then ends as end of input, and stop_signal() tells why.
class StopAwareInput : public std::streambuf {
public:
    explicit StopAwareInput(int fd) : fd_(fd) {}

protected:
    int_type underflow() override;

private:
    int fd_;
    char buffer_[4096];
};

}  // namespace eng
