/*
 * Carries a termination request from signal context to the event loop: the handler writes a byte
 * to a non-blocking pipe, a socket notifier on its read end wakes, drains it and runs the stored
 * callback.
 */
#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
int gPipe[2] = {-1, -1};
std::function<void()> gCallback;
QSocketNotifier* gNotifier = nullptr;

void onSignal(int) {
    // write may change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    const char byte = 1;
    // A full pipe already holds a pending request; losing this byte loses nothing.
    [[maybe_unused]] const ssize_t n = ::write(gPipe[1], &byte, 1);
    errno = savedErrno;
}

void drainAndCall() {
    char buffer[64];
    // Several signals before one wake-up end in one call.
    while (::read(gPipe[0], buffer, sizeof buffer) > 0) {
    }
    if (gCallback)
        gCallback();
}

bool makePipe() {
    if (::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        gPipe[0] = gPipe[1] = -1;
        return false;
    }
    return true;
}
} // namespace

bool TerminationSignals::install(std::function<void()> onTerminate) {
    gCallback = std::move(onTerminate);
    if (gNotifier)
        return true;
    if (!makePipe())
        return false;
    gNotifier = new QSocketNotifier(gPipe[0], QSocketNotifier::Read);
    QObject::connect(gNotifier, &QSocketNotifier::activated, [] { drainAndCall(); });

    // Set up last, once the pipe onSignal writes to exists.
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    bool ok = true;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ok = ::sigaction(sig, &action, nullptr) == 0 && ok;
    return ok;
}
