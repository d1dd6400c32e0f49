// A screen as the test sees it: a copy of the stand-in's text screen with
// the cursor and the function-key line, taken at a snapshot or at the end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/text_screen.h"

struct ScreenShot {
    int rows = 25;
    std::vector<Cell> cells;  // rows * 80, row-major
    int cursor_column = 1, cursor_row = 1;
    bool cursor_visible = true;
    bool function_key_line_shown = true;
    std::uint16_t attribute = 15;

    std::string row(int row) const;                          // Shift-JIS bytes of a row (1-based)
    std::string text(int column, int row, int width) const;  // bytes of cells column..column+width-1
    std::uint16_t attribute_at(int column, int row) const;
    std::string dump() const;  // all rows, UTF-8, for failure messages
};
