// The files named by "@LOAD" lines, copied into a start-up file.
#include <cerrno>
#include <cstring>

#include "bootswitch/checked_files.h"
#include "bootswitch/startup_files.h"
#include "common/bounded_text.h"
#include "platform/dos_files.h"

namespace {

// A name starts with an ASCII letter or digit or a Japanese character (any
// byte from 0x80 on): a double-byte character is never entered at its trail.
bool starts_name(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           static_cast<unsigned char>(c) >= 0x80;
}

// The name after the first "=", from its first letter, digit or Japanese
// character on; nullptr when the line has no "=" or nothing after it names
// a file.
const char* load_file_name(const char* line) {
    const char* name = std::strchr(line, '=');
    if (name == nullptr) return nullptr;
    while (*name != '\0' && !starts_name(*name)) ++name;
    return *name == '\0' ? nullptr : name;
}

}  // namespace

void copy_load_file(char* line, DosFile* output, int as_labels) {
    if (char* line_end = std::strchr(line, '\n')) *line_end = '\0';

    // A line that names no file, or a name too long for its field, is a file
    // that cannot be found: a cut name could open another file.
    const char* found = load_file_name(line);
    char name[50];
    if (found == nullptr) switch_failed(55, line, "an @LOAD line that names no file");
    if (std::strlen(found) >= sizeof name) switch_failed(55, found, "an @LOAD file name longer than 49 characters");
    copy_text(name, found);

    SwitchFile input;
    errno = 0;
    input.file = dos_open_read(name);
    if (input.file == nullptr) switch_failed(55, name, "cannot open the file an @LOAD line names");
    fold_permissions(name);
    char text[256];
    while (output != nullptr && dos_read_line(input.file, text)) {
        if (as_labels == 1)
            write_label_or_fail(output, text);
        else
            write_or_fail(output, text);
    }
    close_read_file(input);
}
