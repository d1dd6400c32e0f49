/*
 * Checks key input and the key click on the in-process machine. Scripted keys are queued with
 * keys(), key_pending looks at the next one, and get_key removes it and translates its 16-bit
 * value, scan code in the high byte and character in the low one. The shift state follows the key
 * last read, so the order of the calls matters. For the click, the machine's pump hook is wrapped
 * to hear the beeper while key_click waits.
 */
#include <gtest/gtest.h>

#include "console/screen_toolkit.h"
#include "platform/console_services.h"
#include "platform/machine.h"
#include "state/program_state.h"
#include "support/test_machine.h"

TEST(GetKey, TranslationTable) {
    const struct {
        std::uint16_t value;
        int code;
    } cases[] = {
        {0x6200, key::f1},    {0x6300, key::f2},    {0x6B00, key::f10},    {0x3800, key::ins},
        {0x3830, key::ins},  // INS gives its key code, not its character
        {0x3F00, key::help},  {0x3A0B, key::up},    {0x3A00, key::up},     {0x3B00, key::left},
        {0x3C00, key::right}, {0x3D00, key::down},  {0x397F, 0x7F},  // DEL: its character code
        {0x3E1A, 0x1A},                                              // HOME/CLR: its character code
        {0x6C00, 0},                                                 // a scan code beyond f10
        {0x1E61, 'a'},        {0x1C0D, key::enter}, {0x001B, key::escape}, {0x0E08, key::backspace},
    };
    for (const auto& c : cases) {
        InProcessMachine m;
        m.keys({press(c.value)});
        EXPECT_EQ(get_key(), c.code) << std::hex << c.value;
    }
}

TEST(KeyPending, SumOfScanAndCharacterWithoutRemovingTheKey) {
    InProcessMachine m;
    EXPECT_EQ(key_pending(), 0);
    m.keys({press(std::uint16_t{0x1E61})});
    // The sum is 0x1E + 0x61 = 0x7F. Asking twice shows that the key stays queued until get_key
    // takes it.
    EXPECT_EQ(key_pending(), 0x1E + 0x61);
    EXPECT_EQ(key_pending(), 0x1E + 0x61);
    EXPECT_EQ(get_key(), 'a');
    EXPECT_EQ(key_pending(), 0);
}

TEST(ShiftPressed, NowUntilAKeyIsReadThenThatKeysShift) {
    InProcessMachine m;
    machine.shift_now = true;
    EXPECT_EQ(shift_pressed(), 1);
    m.keys({press('a'), press_shifted('b')});
    get_key();
    // The shift state now comes from the unshifted "a" just read, although shift_now was set to
    // true above.
    EXPECT_EQ(shift_pressed(), 0);
    get_key();
    EXPECT_EQ(shift_pressed(), 1);
}

namespace {

// The pump that the machine installed, kept at file level because listening_pump is a plain
// function and has no other way to reach it.
void (*scripted_pump)(int) = nullptr;
int heard_hertz = 0;

// Notes the beeper's frequency while the click waits.
void listening_pump(int wait_ms) {
    // Zero is skipped so that the last audible frequency is still known after the beeper has gone
    // silent.
    if (machine.sound_hertz) heard_hertz = machine.sound_hertz;
    scripted_pump(wait_ms);
}

}  // namespace

TEST(KeyClick, EveryKeyButReturnClicksAtTheSetFrequency) {
    const struct {
        int frequency, key_code;
        bool clicks;
    } cases[] = {
        {2000, key::enter, false}, {2000, 'a', true},      {2000, key::escape, true},
        {2000, key::f1, true},     {800, key::left, true}, {0, 'a', false},
    };
    for (const auto& c : cases) {
        InProcessMachine m;
        // Saved before the hook is replaced; in the other order listening_pump would call itself
        // without end.
        scripted_pump = machine.hooks.pump;
        machine.hooks.pump = listening_pump;
        heard_hertz = 0;
        settings.click_frequency = static_cast<std::int16_t>(c.frequency);
        key_click(c.key_code);
        // A set frequency of 0 turns the click off even for "a", and Return stays silent at 2000.
        // In both cases heard_hertz keeps the 0 it was given above.
        EXPECT_EQ(machine.clicks, c.clicks ? 1u : 0u) << c.key_code;
        EXPECT_EQ(heard_hertz, c.clicks ? c.frequency : 0) << c.key_code;
        EXPECT_EQ(machine.sound_hertz, 0) << c.key_code;
    }
}
