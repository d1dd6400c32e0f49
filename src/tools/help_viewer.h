// The help viewer: VEMRO.HLP page by page.
#pragma once

#include <cstdint>

// 1 when the help file cannot be opened (nothing shown), else 0.
std::int16_t show_help();
