/*
 * Records the first stop signal and wakes whoever waits for input. The handler stores the number,
 * then writes a byte to a pipe; underflow polls that pipe beside its input and reports end of
 * input once a signal is stored. install_stop_signals has to run first for either to happen.
 */
#include "engine/core/stop_signal.h"

#include <csignal>

#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace eng {
namespace {

// The type that the language lets a signal handler write and normal code read.
volatile std::sig_atomic_t g_signal = 0;
#ifndef __EMSCRIPTEN__
int g_wake[2] = {-1, -1};  // the self-pipe: the handler writes, readers poll the read end
#endif

#ifndef __EMSCRIPTEN__
extern "C" void on_stop_signal(int signal) {
    // write() may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    // The first signal wins: SIGINT followed by SIGTERM still reports SIGINT.
    if (g_signal == 0) g_signal = signal;
    if (g_wake[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(g_wake[1], &byte, 1);  // full pipe: already awake
    }
    errno = saved;
}
#endif

}  // namespace

void install_stop_signals() {
#ifndef __EMSCRIPTEN__
    static bool installed = false;
    if (installed) return;
    installed = true;
    if (::pipe(g_wake) == 0) {
        for (int fd : g_wake) {
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        }
    } else {
        // With -1 the handler skips the write and underflow polls the input alone.
        g_wake[0] = g_wake[1] = -1;
    }
    struct sigaction action = {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocking read returns EINTR and looks again
    for (int s : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(s, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

int stop_signal() {
    return g_signal;
}

std::string signal_name(int signal) {
    switch (signal) {
        case SIGTERM:
            return "SIGTERM";
        case SIGINT:
            return "SIGINT";
#ifdef SIGHUP
        case SIGHUP:
            return "SIGHUP";
#endif
        default:
            return "signal " + std::to_string(signal);
    }
}

StopAwareInput::int_type StopAwareInput::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
#ifndef __EMSCRIPTEN__
    for (;;) {
        // A signal that lands between this test and poll() is not missed: its byte is in the pipe,
        // so poll() returns at once.
        if (g_signal != 0) return traits_type::eof();
        pollfd fds[2] = {{fd_, POLLIN, 0}, {g_wake[0], POLLIN, 0}};
        const int ready = ::poll(fds, g_wake[0] >= 0 ? 2 : 1, -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return traits_type::eof();
        }
        if (g_signal != 0) return traits_type::eof();
        // Only the pipe woke the poll, so a read here could block.
        if (fds[0].revents == 0) continue;
        const ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return traits_type::eof();
        setg(buffer_, buffer_, buffer_ + n);
        return traits_type::to_int_type(*gptr());
    }
#else
    static_cast<void>(fd_);
    static_cast<void>(buffer_);
    return traits_type::eof();  // the browser has no script input
#endif
}

}  // namespace eng
