// The keyboard BIOS stand-in: a queue of key values with the SHIFT state of
// each, filled by the bridge or the test machine through push_key.
#include "platform/console_services.h"
#include "platform/machine.h"
#include "platform/machine_hooks.h"

namespace {

constexpr int key_capacity = static_cast<int>(sizeof machine.keys / sizeof machine.keys[0]);

}  // namespace

int key_room() { return key_capacity - machine.key_count; }

void push_key(KeyEvent key) {
    if (machine.key_count >= key_capacity) return;  // a full buffer takes no key: callers wait for key_room
    if (key.value == 0) return;  // no key: key_waiting could never report it, and it would block the queue
    machine.keys[machine.key_count++] = key;
}

std::uint16_t read_key() {
    while (machine.key_count == 0) machine_pump(-1);
    KeyEvent key = machine.keys[0];
    for (int i = 1; i < machine.key_count; ++i) machine.keys[i - 1] = machine.keys[i];
    --machine.key_count;
    machine.keys[machine.key_count] = KeyEvent{};  // no copy of a typed key (a password) stays behind
    machine.any_key_read = true;
    machine.last_key_shift = key.shift;
    return key.value;
}

namespace {

// An idle poll lets a fixed time pass, or sleeps up to the clock's next
// second, the next moment the clock or the count-down can show anything new.
int idle_wait_ms() {
    if (machine.idle_poll_ms > 0) return machine.idle_poll_ms;
    return 1000 - static_cast<int>(machine_local_ms() % 1000);
}

}  // namespace

void wait_for_key_or_new_size() {
    while (machine.key_count == 0 && !screen_size_changed()) machine_pump(-1);
}

std::uint16_t key_waiting() {
    if (machine.key_count == 0) machine_pump(idle_wait_ms());
    return machine.key_count > 0 ? machine.keys[0].value : 0;
}

bool shift_held() { return machine.any_key_read ? machine.last_key_shift : machine.shift_now; }

int console_read_char() { return read_key() & 0xFF; }
