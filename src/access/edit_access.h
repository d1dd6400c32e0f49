// The editing password asked before the editor commands 995 and 996.
#pragma once

#include <cstdint>

// 0 granted, 1 refused or cancelled.
std::int16_t check_edit_access(int code);
