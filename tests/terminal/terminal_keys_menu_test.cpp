// Whatever a terminal sends, the menu goes on reading keys: random host byte
// streams, decoded as the bridge decodes them and followed by ESC, always end
// the menu with status 1 in bounded virtual time.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "console/screen_toolkit.h"
#include "control/program_defaults.h"
#include "menu/menu_loop.h"
#include "state/program_state.h"
#include "support/script_player.h"
#include "support/test_machine.h"
#include "terminal/terminal_keys.h"

namespace {

// Random bytes, mixed with pieces of escape sequences and UTF-8 so that
// unfinished and broken sequences come up often.
std::string random_host_bytes(std::mt19937& random) {
    static const char* const pieces[] = {"\x1b", "\x1b[",    "\x1bO", "\x1b[[", "\x1b[1;5", "\x1b[2", "~",
                                         "\x00", "\xe3\x81", "\xc3",  "\x1a",   "\x03",     "3",      "\r"};
    std::string bytes;
    const int tokens = std::uniform_int_distribution<int>(0, 40)(random);
    for (int t = 0; t < tokens; ++t) {
        if (random() % 2 == 0) {
            bytes.push_back(static_cast<char>(random() % 256));
        } else {
            const char* piece = pieces[random() % (sizeof pieces / sizeof pieces[0])];
            bytes += piece[0] == '\0' ? std::string(1, '\0') : std::string(piece);
        }
    }
    return bytes;
}

std::vector<KeyEvent> decode_all(const std::string& bytes) {
    KeyDecoder decoder;
    std::vector<KeyEvent> keys;
    decode_keys(decoder, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), keys);
    decode_keys_timed_out(decoder, keys);
    return keys;
}

// Runs the menu as the driver would, with every other result leading to the
// next call, until the program ends.
ProgramEnd run_menus_to_the_end(int& calls) {
    try {
        for (calls = 0; calls < 10'000; ++calls) run_menu(26);
    } catch (const ProgramEnd& end) {
        return end;
    }
    return ProgramEnd{EndKind::stalled, -1, "the menu never ended", {}};
}

TEST(HostKeysInTheMenu, RandomByteStreamsThenEscAlwaysEndTheMenu) {
    constexpr int key_gap_ms = 20;
    std::mt19937 random(19921205);
    const DosDateTime start{1992, 12, 5, 6, 8, 3, 9, 0};
    InProcessMachine m(25, start);
    machine.run_commands = false;  // the shell and the schedule tool are only recorded
    for (int stream = 0; stream < 3000; ++stream) {
        const std::string bytes = random_host_bytes(random) + "\x1b";
        const std::vector<KeyEvent> keys = decode_all(bytes);
        ASSERT_FALSE(keys.empty()) << stream;
        ASSERT_EQ(keys.back().value, 27) << "stream " << stream << ": the closing ESC was not decoded";

        // The program-wide records and the keyboard as at start; the drive
        // stays (a fresh one per stream costs more than the menu itself).
        reset_program_records();
        machine.key_count = 0;
        machine.any_key_read = false;
        attach_test_hooks(start, 0, 4'000'000);
        reset_to_defaults();
        systems.entries[0].selectable = 1;
        systems.entries[1].selectable = 1;
        std::vector<ScriptStep> script;
        for (const KeyEvent& key : keys) {
            ASSERT_NE(key.value, 0) << "stream " << stream << ": a key value the menu cannot read";
            script.push_back(ScriptStep{ScriptStep::key, key.value, key.shift, 0, {}});
            script.push_back(wait_ms(key_gap_ms));
        }
        m.keys(script);
        const std::int64_t start_ms = script_player.now_ms;
        script_player.time_budget_ms = static_cast<std::int64_t>(keys.size()) * key_gap_ms + 60'000;

        int calls = 0;
        const ProgramEnd end = run_menus_to_the_end(calls);
        ASSERT_EQ(end.how, EndKind::exit) << "stream " << stream << " (" << keys.size() << " keys) after " << calls
                                          << " calls, " << script_player.now_ms - start_ms << " ms";
        EXPECT_EQ(end.status, 1) << stream;
        EXPECT_EQ(machine.key_count, 0) << "stream " << stream << ": keys left unread";
    }
}

}  // namespace
