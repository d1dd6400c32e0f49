// The one stand-in machine, its hooks with standalone defaults, the beeper,
// waiting and the ways a run ends.
#include "platform/machine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/console_services.h"
#include "platform/machine_hooks.h"

Machine machine;

std::int64_t machine_local_ms() {
    if (machine.hooks.local_clock_ms) return machine.hooks.local_clock_ms();
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    return (static_cast<std::int64_t>(now.tv_sec) + local.tm_gmtoff) * 1000 + now.tv_nsec / 1000000;
}

void machine_pump(int wait_ms) {
    if (machine.hooks.pump) {
        machine.hooks.pump(wait_ms);
        return;
    }
    int ms = wait_ms < 0 || wait_ms > 10 ? 10 : wait_ms;
    timespec pause{0, static_cast<long>(ms) * 1000000L};
    nanosleep(&pause, nullptr);
}

void machine_output_tick() {
    if (machine.hooks.output_tick) machine.hooks.output_tick();
}

void end_program(const ProgramEnd& end) {
    if (machine.hooks.end) {
        machine.hooks.end(end);
        std::abort();  // an end hook must not return
    }
    const std::string record = machine.standard_error_record + machine.host_notes;
    if (!record.empty() && std::fwrite(record.data(), 1, record.size(), stderr) != record.size()) {
        // Nothing more can be done about a failing standard error on the way out.
    }
    std::exit(end.status);
}

// Waits until the clock has moved on by the given time. The pump returns
// early when a new key arrives, so it is called again for the time left.
void delay_ms(int milliseconds) {
    const std::int64_t target = machine_local_ms() + milliseconds;
    for (std::int64_t now = machine_local_ms(); now < target; now = machine_local_ms())
        machine_pump(static_cast<int>(target - now));
}

void suspend_program() {
    if (machine.hooks.suspend) machine.hooks.suspend();
}

void sound_on(int hertz) {
    machine.sound_hertz = hertz;
    ++machine.clicks;
}

void sound_off() { machine.sound_hertz = 0; }

bool get_break_check() { return machine.break_check; }
void set_break_check(bool on) { machine.break_check = on; }

void restart_machine() { end_program({EndKind::reset, 0, {}, {}}); }
