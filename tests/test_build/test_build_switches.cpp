// The test build's switches (see the header): they attach to the drive
// layer's fault record and its observer, as the in-process tests do.
#include "test_build_switches.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/machine.h"

namespace {

// Zero means off, for both switches.
long kill_at = 0;
long rename_delay_ms = 0;

// An unset variable and one that does not start with a number both give 0, which leaves the switch
// off.
long number_from_environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::atol(value) : 0L;
}

void observe(const char* operation, const char* path) {
    static_cast<void>(path);
    // SIGKILL cannot be caught, so the process ends on the spot with no cleanup or flushing.
    if (kill_at != 0 && machine.faults.operations == kill_at) kill(getpid(), SIGKILL);
    if (rename_delay_ms > 0 && (std::strcmp(operation, "rename") == 0 || std::strcmp(operation, "link") == 0)) {
        // Split because the nanosecond part must stay below one second: 1500 ms is 1 s and
        // 500,000,000 ns.
        timespec pause{rename_delay_ms / 1000, rename_delay_ms % 1000 * 1'000'000L};
        // A signal ends nanosleep early with the time left written back to pause, so the loop
        // sleeps out the rest.
        while (nanosleep(&pause, &pause) != 0) {}
    }
}

}  // namespace

void apply_test_build_switches() {
    kill_at = number_from_environment("VEMRO_TEST_KILL_AT");
    rename_delay_ms = number_from_environment("VEMRO_TEST_RENAME_DELAY_MS");
    machine.faults.fail_at = number_from_environment("VEMRO_TEST_FAIL_AT");
    if (std::getenv("VEMRO_TEST_NO_LINKS") != nullptr)
        for (bool& refused : machine.drives.no_links) refused = true;
    // The observer is needed only to kill or delay; fail_at and no_links are set in the machine
    // directly. VEMRO_TEST_NO_LINKS counts as soon as it is set, even to "0".
    if (kill_at != 0 || rename_delay_ms > 0) machine.faults.observe = observe;
}
