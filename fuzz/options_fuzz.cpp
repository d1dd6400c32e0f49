// Options: one option-block line through normalise_option_line and
// compact_option_line, command-line arguments through apply_option, then
// read_options with the input's option file (and a second file that a
// "^DEF_FILE=" line may name) and the arguments, and a data-mode switch.
//
// Input parts (split at 0xFF): the line, the option file VEMRO.DAT, the file
// OTHER.DAT, then one command-line argument per part. Every text is handed
// over in a buffer of exactly its size, so a read past its end is caught.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "control/options.h"
#include "deffile/data_mode.h"
#include "platform/machine.h"
#include "state/program_state.h"
#include "support/fuzz_machine.h"

namespace {

template <std::size_t N> bool terminated(const char (&field)[N]) { return std::memchr(field, 0, N) != nullptr; }

// The state that the options may reach stays within its fields and ranges.
void check_state() {
    if (!terminated(settings.data_dir) || !terminated(settings.rebooter) || !terminated(settings.alarm_program) ||
        !terminated(settings.end_command) || !terminated(settings.edit_password))
        finding("a setting's text runs past its field");
    for (const char* path : {paths.definition_path, paths.option_path, paths.fast_start_path, paths.restart_batch_path,
                             paths.log_path, paths.help_path, paths.mode_definition_path, paths.mode_fast_start_path})
        if (std::memchr(path, 0, sizeof paths.definition_path) == nullptr) finding("a path runs past its field");
    if (settings.free_space_mode < 0 || settings.free_space_mode > 2) finding("a free-space mode no screen knows");
    for (const auto& label : systems.key_labels)
        if (std::strlen(label) != 6) finding("a key label is not six characters");
}

void check_line(const std::string& text) {
    // compact_option_line: what is left is the text without blanks and tabs,
    // up to the first ";" or line end.
    std::vector<char> line(text.begin(), text.end());
    line.push_back('\0');
    compact_option_line(line.data());
    std::string expected;
    for (char c : text) {
        if (c == '\0' || c == ';' || c == '\n') break;
        if (c != ' ' && c != '\t') expected += c;
    }
    if (expected != line.data()) finding("compact_option_line kept the wrong characters");

    // normalise_option_line into a buffer of a size taken from the text.
    std::vector<char> source(text.begin(), text.end());
    source.push_back('\0');
    const std::size_t size = 1 + text.size() % 140;
    std::vector<char> argument(size);
    normalise_option_line(source.data(), argument.data(), size);
    if (std::memchr(argument.data(), 0, size) == nullptr) finding("normalise_option_line ran past its buffer");
    if (argument[0] != '\0' && argument[0] != '/') finding("an option argument without its lead character");
    if (argument[0] != '\0') {
        std::vector<char> exact(argument.data(), argument.data() + std::strlen(argument.data()) + 1);
        ends_program([&] { apply_option(exact.data()); });
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 8192) return 0;
    const std::vector<std::string> parts = split_input(data, size, 3);
    if (parts.size() > 40) return 0;
    FuzzMachine fuzz;
    check_line(parts[0]);
    check_state();

    fuzz.box.write_file("A:\\VEMRO.DAT", parts[1]);
    fuzz.box.write_file("A:\\OTHER.DAT", parts[2]);
    std::vector<std::vector<char>> words;
    const std::string program = "A:\\VEMRO.EXE";
    words.emplace_back(program.begin(), program.end());
    for (std::size_t i = 3; i < parts.size(); ++i) words.emplace_back(parts[i].begin(), parts[i].end());
    for (std::vector<char>& word : words) word.push_back('\0');
    std::vector<char*> argv;
    for (std::vector<char>& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    if (ends_program([&] { read_options(static_cast<int>(words.size()), argv.data()); })) return 0;
    check_state();
    const std::size_t dir = std::strlen(settings.data_dir);
    if (dir + std::strlen("AUTO_RUN.BAT") < sizeof paths.restart_batch_path &&
        (std::strncmp(paths.restart_batch_path, settings.data_dir, dir) != 0 ||
         std::strcmp(paths.restart_batch_path + dir, "AUTO_RUN.BAT") != 0))
        finding("the restart batch is not in the data directory");

    // A data-mode switch, then the next pass in that mode.
    const int mode = parts[0].empty() ? 0 : static_cast<unsigned char>(parts[0][0]) % 10;
    fuzz.box.write_file("A:\\VEMRO_3.DAT", parts[1]);
    char kept[128];
    std::memcpy(kept, paths.definition_path, sizeof kept);
    const std::int16_t switched = switch_data_mode(mode);
    if (switched != 0 && std::strcmp(kept, paths.definition_path) != 0)
        finding("a refused data-mode switch changed the definition file");
    if (ends_program([&] { read_options(static_cast<int>(words.size()), argv.data()); })) return 0;
    check_state();
    return 0;
}
