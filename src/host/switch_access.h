// The name and password of a protected configuration asked on the
// controlling terminal (/dev/tty) for --switch, by the dialog's rules: the
// name again while it is empty (unless /K), at most 12 printable characters
// taken, three password attempts, an empty password using up none.
#pragma once

#include <cstdint>
#include <string>

// access_granted, access_refused (three wrong passwords) or
// access_cancelled (end of input); no_terminal when /dev/tty does not open,
// with the reason in error.
constexpr std::int16_t access_no_terminal = 3;
std::int16_t ask_access_on_terminal(int entry, std::string& error);
