// Expanding the editor template's $L and $D into a bounded command line.
#include "tools/template_expansion.h"

#include <cstring>

namespace {

// Appends count bytes of text at used; false when they do not fit.
bool put_bytes(char* command, std::size_t size, std::size_t& used, const char* text, std::size_t count) {
    if (count > size - 1 - used) return false;
    std::memcpy(command + used, text, count);
    used += count;
    return true;
}

}  // namespace

bool expand_edit_template(const char* edit_template, const char* line_number, const char* file, char* command,
                          std::size_t size) {
    if (size == 0) return false;
    std::size_t used = 0;
    bool fits = true;
    for (const char* in = edit_template; fits && *in != '\0' && *in != '\n'; ++in) {
        if (in[0] == '$' && in[1] == 'L') {
            fits = put_bytes(command, size, used, line_number, std::strlen(line_number));
            ++in;
        } else if (in[0] == '$' && in[1] == 'D') {
            fits = put_bytes(command, size, used, file, std::strlen(file));
            ++in;
        } else {
            fits = put_bytes(command, size, used, in, 1);
        }
    }
    command[fits ? used : 0] = '\0';
    return fits;
}
