// Watches a dialog run in-process: screen shots at the script's snapshot
// steps, and the shakes of the pop-up window (a shake shows the window's top
// left corner away from column 26 while it waits).
#pragma once

#include <map>
#include <string>

#include "platform/machine.h"
#include "support/script_player.h"
#include "support/test_machine.h"

struct DialogProbe {
    std::map<std::string, ScreenShot> shots;
    int shakes = 0;
    int top_row = 0;  // the window's top row to watch; 0: none
    bool displaced = false;

    static DialogProbe*& current() {
        static DialogProbe* probe = nullptr;
        return probe;
    }

    static void pump(int wait_ms) {
        DialogProbe* probe = current();
        if (probe && probe->top_row > 0) {
            const Cell& corner = machine.screen.cells[probe->top_row - 1][25];
            const bool away = corner.code != 0x8652;
            if (away && !probe->displaced) ++probe->shakes;
            probe->displaced = away;
        }
        saved_pump()(wait_ms);
    }

    static void (*&saved_pump())(int) {
        static void (*pump)(int) = nullptr;
        return pump;
    }

    explicit DialogProbe(int top) : top_row(top) {
        current() = this;
        saved_pump() = machine.hooks.pump;
        machine.hooks.pump = &DialogProbe::pump;
        script_player.on_snapshot = [this](const std::string& name) { shots[name] = take_screen_shot(); };
    }
    ~DialogProbe() {
        machine.hooks.pump = saved_pump();
        script_player.on_snapshot = nullptr;
        current() = nullptr;
    }
};

// A snapshot taken once the program has used every key before it and waits.
inline std::vector<ScriptStep> snap_when_idle(const std::string& name) { return {wait_ms(60'000), snap(name)}; }
