// The editing password asked before the editor commands
// (menu_result::edit_options and edit_configuration).
#pragma once

#include <cstdint>

// 0 granted, 1 refused or cancelled.
std::int16_t check_edit_access(int code);
