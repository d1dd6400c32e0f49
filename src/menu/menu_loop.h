// The selection on the main screen: highlight, count-down, free-space modes
// and the wishes handed back to the main driver.
#pragma once

#include <cstdint>

#include "state/menu_state.h"

// MenuResult values besides the slot indexes 0 to 25.
namespace menu_result {
constexpr int function_command = 992;
constexpr int rebuild = 993;
constexpr int shell = 994;
constexpr int edit_options = 995;
constexpr int edit_configuration = 996;
constexpr int schedule_tool = 998;
}  // namespace menu_result


std::int16_t run_menu(std::int16_t slot_count);
std::int16_t menu_loop(std::int16_t slot_count);
