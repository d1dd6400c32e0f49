// The names of the list slots as their headers hold them, and how far a
// name too wide for its slot runs on the menu screen: the reader draws the
// whole header, so the rest lands on the slots after it (and wraps to the
// next row), where it shows until their own names cover it.
#pragma once

#include <string>
#include <vector>

struct SlotName {
    std::string name;         // Shift-JIS, without the "*" and the line end
    std::string shown;        // the part that fits its slot's column
    std::string runs_over;    // the slots the rest reaches ("B, C, D"); empty when it fits
    std::size_t columns = 0;  // the columns the whole name takes
};

// The configuration headers of the definition file at dos_path, in slot
// order, at most 26 ("*End of File" takes none).
std::vector<SlotName> slot_names(const std::string& dos_path);

// The slot's name cut to its column, and the slots the rest runs over.
SlotName fit_slot_name(int slot, const std::string& name);
