// Plain string literals in tests are Shift-JIS already (the tests build with
// the program's execution character set), so they compare with screen rows
// and file bytes directly. These convert UTF-8 (u8"" literals, host files)
// to Shift-JIS and back, and turn "\n" into CR LF for file contents.
#pragma once

#include <string>

std::string sjis(const std::string& utf8);
std::string sjis(const char8_t* utf8);
std::string utf8(const std::string& shift_jis);
std::string crlf(const std::string& text);
