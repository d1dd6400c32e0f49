// Small helpers shared by the scheduler's readers and writers.
#pragma once

#include <cstddef>

// The leading number of the field of width columns starting at offset
// (0-based): blanks skipped, digits up to the first non-digit; 0 without one.
int leading_number(const char* line, int offset, int width);

// True when the 1-based column holds a character before the line ends.
bool column_present(const char* line, int column);

// Copies src into a field of size bytes, cut so that no double-byte
// character is split.
void copy_whole_characters(char* dst, std::size_t size, const char* src);
