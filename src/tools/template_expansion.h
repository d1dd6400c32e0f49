// Expansion of the editor template: "$L" becomes the line number and "$D"
// the file name, case-sensitively; every other character is copied. The
// template ends at its end or at its first line end.
#pragma once

#include <cstddef>

// False (command left empty) when the expansion does not fit in size - 1 bytes.
bool expand_edit_template(const char* edit_template, const char* line_number, const char* file, char* command,
                          std::size_t size);
