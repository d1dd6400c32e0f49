// Shared set-up of the menu tests: a fresh in-process machine with the
// program state at its defaults and the menu's own state as at start.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/bounded_text.h"
#include "console/screen_toolkit.h"
#include "control/program_defaults.h"
#include "frame/menu_frame.h"
#include "menu/menu_loop.h"
#include "state/program_state.h"
#include "support/script_player.h"
#include "support/test_machine.h"

// A row of n horizontal line pieces (the graphic character 0x86 0x43).
inline std::string line_pieces(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += "\x86\x43";
    return out;
}

inline std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

class MenuTest : public ::testing::Test {
protected:
    void start(DosDateTime when = {1992, 12, 5, 6, 8, 3, 9, 0}, int rows = 25) {
        machine_.reset();  // its end detaches the hooks, so it goes first
        machine_ = std::make_unique<InProcessMachine>(rows, when);
        reset_to_defaults();
        settings.row_count = static_cast<std::int16_t>(rows);
        snapshots.clear();
        script_player.on_snapshot = [this](const std::string& name) { snapshots[name] = take_screen_shot(); };
    }
    void SetUp() override { start(); }

    ScreenShot screen() const { return machine_->screen(); }
    void keys(const std::vector<ScriptStep>& script) { machine_->keys(script); }

    // Moves the virtual clock on; the next read of the time sees it.
    void advance_ms(std::int64_t ms) { script_player.now_ms += ms; }

    std::unique_ptr<InProcessMachine> machine_;
    std::map<std::string, ScreenShot> snapshots;
};
