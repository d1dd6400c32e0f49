// The name and password dialog of a protected configuration, and the
// one-line input it shares with the editing access check.
#pragma once

#include <cstdint>

enum AccessResult : std::int16_t { access_granted = 0, access_refused = 1, access_cancelled = 2 };

struct SystemEntry;

std::int16_t ask_access(int entry);
// True when typed (without a line end) is the entry's password; the copy
// made to compare is wiped.
bool password_matches(const char* typed, const SystemEntry& entry);
// 0 on Return (buffer holds the text), 1 on ESC with an empty field.
std::int16_t read_line(char* buffer, int maximum_length, int masked);
