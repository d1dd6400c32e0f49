// Small helpers shared by the scheduler's readers and writers.
#include "scheduler/schedule_text.h"

#include <cstring>

#include "common/bounded_text.h"
#include "platform/text_screen.h"

// Picks fixed columns out of schedule lines and stops at the terminating zero, so short lines are
// allowed. Offsets here are 0-based, while column_present counts from 1: column 3 guards line[2].
int leading_number(const char* line, int offset, int width) {
    int i = 0;
    for (; i < offset; ++i)
        if (line[i] == '\0') return 0;
    const int end = offset + width;
    while (i < end && line[i] == ' ') ++i;
    int value = 0;
    for (; i < end && line[i] >= '0' && line[i] <= '9'; ++i) value = value * 10 + (line[i] - '0');
    return value;
}

bool column_present(const char* line, int column) {
    for (int i = 0; i < column; ++i)
        if (line[i] == '\0' || line[i] == '\n') return false;
    return true;
}

void copy_whole_characters(char* dst, std::size_t size, const char* src) {
    if (size == 0) return;
    std::size_t n = 0;
    while (src[n] != '\0') {
        const std::size_t step = is_lead_byte(static_cast<unsigned char>(src[n])) && src[n + 1] != '\0' ? 2 : 1;
        // The last byte is kept for the terminating zero: with size 50, a pair starting at n = 48
        // would need 50 bytes and is dropped whole.
        if (n + step > size - 1) break;
        n += step;
    }
    copy_text_n(dst, size, src, n);
}
