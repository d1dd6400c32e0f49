// Plays a key script against the machine in virtual time: the pump hook of
// the test machine. Keys become due on the script's own timeline; idle polls
// and waits move the virtual clock, and nothing else does.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/test_machine.h"

struct ScriptPlayer {
    std::vector<ScriptStep> steps;
    std::size_t next = 0;
    std::int64_t now_ms = 0;  // the virtual clock
    std::int64_t start_ms = 0;
    std::int64_t release_ms = 0;  // when the next step becomes due
    std::int64_t time_budget_ms = 0;
    std::int64_t output_budget = 0;
    std::int64_t output_bytes = 0;
    bool shift = false;
    std::function<void(const std::string&)> on_snapshot;
    std::function<void(const std::string&)> on_measure;
};

extern ScriptPlayer script_player;

// Resets the player to start at the given local time and attaches the test
// hooks (virtual clock, scripted pump, budgets, ProgramEnd thrown at the end).
void attach_test_hooks(const DosDateTime& start, std::int64_t time_budget_ms, std::int64_t output_budget);

ScreenShot take_screen_shot();
