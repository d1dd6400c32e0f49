// Protection, boot-drive and function-key lines.
#include "deffile/definition_lines.h"

#include <cstring>

#include "common/bounded_text.h"
#include "common/shift_jis.h"
#include "deffile/line_text.h"

namespace {

// Longest password or user name: the 20-byte fields keep room for "\n".
constexpr std::size_t name_limit = 18;

std::size_t length_to(const char* text, char stop) {
    std::size_t n = 0;
    while (!is_line_end(text[n]) && text[n] != stop) ++n;
    return n;
}

// Copies at most name_limit characters of text, then "\n".
template <std::size_t N> void copy_name_with_line_end(char (&field)[N], const char* text, std::size_t length) {
    copy_text_n(field, text, length < name_limit ? length : name_limit);
    append_text(field, "\n");
}

}  // namespace

void apply_protection_line(SystemEntry& entry, const char* line) {
    const char* rest = line + 1;
    std::int16_t kind = 2;
    if (*rest == '$') {
        kind = 3;
        ++rest;
    } else if (is_line_end(*rest)) {
        entry.access_kind = 1;  // "$" alone: the name is asked
        return;
    }
    entry.access_kind = kind;
    const std::size_t password_length = length_to(rest, ':');
    copy_name_with_line_end(entry.password, rest, password_length);
    if (rest[password_length] == ':') {
        const char* user = rest + password_length + 1;
        copy_name_with_line_end(entry.default_user, user, length_to(user, '\0'));
    } else {
        entry.default_user[0] = '\0';
    }
}

void apply_drive_line(SystemEntry& entry, const char* line) {
    char upper[line_piece_size];
    copy_text(upper, line);
    upper_case_text(upper);
    entry.boot_drive = static_cast<std::int16_t>(static_cast<unsigned char>(upper[1]) - 'A');
}

void apply_function_line(const char* line) {
    systems.function_command[0] = '\0';
    const char* label = line + std::strlen("^FUNC=");
    if (is_line_end(*label)) return;
    ++label;  // the opening quotation mark
    const std::size_t label_length = length_to(label, '"');

    // The label stands over the first characters of f5's six; no more.
    auto& f5 = systems.key_labels[4];
    const std::size_t kept = std::strlen(f5);
    const std::size_t written = label_length < kept ? label_length : kept;
    char merged[7];
    copy_text_n(merged, label, written);
    append_text(merged, f5 + written);
    copy_text(f5, merged);

    // Without a closing mark, or with nothing after it, there is no command.
    if (label[label_length] != '"') return;
    const char* separator = label + label_length + 1;
    if (is_line_end(*separator)) return;
    const char* command = separator + 1;
    copy_text_n(systems.function_command, command, length_to(command, '\0'));
}
