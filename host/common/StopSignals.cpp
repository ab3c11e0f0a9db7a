#include "host/common/StopSignals.h"

#include <atomic>
#include <csignal>

namespace host {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

std::atomic<int> asked{0};
std::atomic<bool> armed{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "used from a signal handler");

// Any thread may take the signal; it only leaves a note for the run's loop.
void onStopSignal(int signal) {
    if (!armed.load()) {
        // SA_RESETHAND has put the default back: the process ends as if there were no handler.
        std::raise(signal);
        return;
    }
    int none = 0;
    asked.compare_exchange_strong(none, signal);
}

}  // namespace

void installStopSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : kStopSignals) sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int signal : kStopSignals) sigaction(signal, &action, nullptr);
}

void armStopSignals() { armed.store(true); }

int stopSignal() { return asked.load(); }

}  // namespace host
