// The editor template expansion and the editor launch: edit_template from
// the input, launch_editor with commands only recorded.
//
// Input: byte 0 (bit 0: code 996, else 995; the rest: the current entry),
// bytes 1-4 a line number (of the entry, and of the option block), then parts split at 0xFF: the template (as the
// reader stores it, cut to its field), definition_path, option_path.
//
// The command run is the template up to its line end with every "$L" and
// "$D" replaced, when that fits in 127 characters; otherwise nothing runs.
// expand_edit_template also writes into a buffer of a size taken from the
// input, which must hold the result or an empty text.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/bounded_text.h"
#include "platform/machine.h"
#include "state/program_state.h"
#include "support/fuzz_machine.h"
#include "tools/editor_launch.h"
#include "tools/template_expansion.h"

namespace {

std::string expanded(const std::string& edit_template, const std::string& number, const std::string& file) {
    std::string out;
    for (std::size_t i = 0; i < edit_template.size() && edit_template[i] != '\n' && edit_template[i] != '\0'; ++i) {
        if (edit_template[i] == '$' && i + 1 < edit_template.size() && edit_template[i + 1] == 'L') {
            out += number;
            ++i;
        } else if (edit_template[i] == '$' && i + 1 < edit_template.size() && edit_template[i + 1] == 'D') {
            out += file;
            ++i;
        } else {
            out += edit_template[i];
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5 || size > 4096) return 0;
    const int code = (data[0] & 1) ? 996 : 995;
    std::int32_t line_number;
    std::memcpy(&line_number, data + 1, sizeof line_number);
    const std::vector<std::string> parts = split_input(data + 5, size - 5, 3);

    FuzzMachine fuzz;
    systems.current_entry = static_cast<std::int16_t>((data[0] >> 1) % slot_total);
    systems.entries[systems.current_entry].line_number = line_number;
    // A count of lines: never near the top of its range. An entry's number
    // may be anything that a "^L=" line gives.
    systems.option_block_line = line_number & 0x3FFFFFFF;
    copy_text(systems.edit_template, parts[0].c_str());
    copy_text(paths.definition_path, parts[1].c_str());
    copy_text(paths.option_path, parts[2].c_str());

    // The expansion into an exactly sized buffer.
    const std::size_t buffer_size = 1 + parts[0].size() % 200;
    std::vector<char> buffer(buffer_size);
    const bool fits =
        expand_edit_template(systems.edit_template, "123", paths.definition_path, buffer.data(), buffer_size);
    const std::string want = expanded(systems.edit_template, "123", paths.definition_path);
    if (fits != (want.size() < buffer_size) || (fits ? buffer.data() != want : buffer[0] != '\0'))
        finding("expand_edit_template gave the wrong text");

    const std::int32_t number = code == 996 ? line_number : systems.option_block_line + 1;
    const std::string command = expanded(systems.edit_template, std::to_string(number),
                                         code == 996 ? paths.definition_path : paths.option_path);
    const bool ended = ends_program([&] { launch_editor(code); });
    if (command.size() <= 127) {
        if (ended || machine.ran.size() != 1 || machine.ran[0] != command)
            finding("the editor command is not as expanded");
    } else if (!machine.ran.empty()) {
        finding("an editor command too long for its buffer was run");
    }
    return 0;
}
