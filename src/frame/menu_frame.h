// The fixed parts of the main screen that the reader, the error box and the
// menu all draw: separator, free space, function-key bar and the letter marks
// of the list.
#pragma once

void draw_function_key_bar();
void draw_separator(int kind);  // 0 "*", 1 "C", 2 "S", 3 "M", 4 "R"
void clear_free_space();
void draw_entry_mark(int index, int column, int highlighted);

// Column of a list slot: 3 for an even slot, 38 for an odd one.
inline int slot_column(int index) { return index % 2 == 0 ? 3 : 38; }
