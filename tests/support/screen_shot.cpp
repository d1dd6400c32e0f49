/*
 * Turns a copied screen back into text or attributes for checks. Positions are 1-based, and places
 * off the screen give empty text or attribute 0.
 */
#include "support/screen_shot.h"

#include <cstdio>

#include "support/text_conversion.h"

namespace {

// The left half of a wide character holds both bytes, so the right half adds nothing. Code 0x82A0
// gives 0x82, then 0xA0.
void append_cell(std::string& out, const Cell& cell) {
    if (cell.kind == CellKind::wide_right) return;
    if (cell.code > 0xFF) out.push_back(static_cast<char>(cell.code >> 8));
    out.push_back(static_cast<char>(cell.code & 0xFF));
}

}  // namespace

std::string ScreenShot::text(int column, int row, int width) const {
    std::string out;
    if (row < 1 || row > rows) return out;
    // Clips at both edges: text(79, 1, 5) reads just cells 79 and 80.
    for (int c = column; c < column + width && c <= screen_columns; ++c)
        if (c >= 1) append_cell(out, cells[static_cast<std::size_t>((row - 1) * screen_columns + c - 1)]);
    return out;
}

std::string ScreenShot::row(int r) const { return text(1, r, screen_columns); }

std::uint16_t ScreenShot::attribute_at(int column, int row) const {
    if (row < 1 || row > rows || column < 1 || column > screen_columns) return 0;
    return cells[static_cast<std::size_t>((row - 1) * screen_columns + column - 1)].attribute;
}

std::string ScreenShot::dump() const {
    std::string out;
    for (int r = 1; r <= rows; ++r) {
        char label[16];
        std::snprintf(label, sizeof label, "%2d|", r);
        out += label + utf8(row(r)) + "|\n";
    }
    return out;
}
