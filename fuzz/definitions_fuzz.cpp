// The definition-file reader and the fast-start file: the input is VEMRO.DAT
// (options included). The first pass reads it and writes VEMRO.FST; the
// second reads VEMRO.FST. Both passes must give the same configuration list
// and the same system table, and a file that the first pass read without a
// fatal error must not fail the second.
//
// A NUL byte ends a line's text for every reader while the line goes on in
// the file, so a copy of the text cannot carry what stood behind it: files
// with NUL bytes are read by both passes but not compared. The copy of a
// last header without a line end gets one; a half double-byte character at
// its very end then shows as a byte of its own, where the definition file's
// header leaves it out: for such files the list's drawing is not compared.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "control/options.h"
#include "deffile/definition_reader.h"
#include "platform/machine.h"
#include "state/program_state.h"
#include "support/fuzz_machine.h"

namespace {

struct Pass {
    std::int16_t slot_count = 0;
    SystemTable table{};
    std::vector<Cell> list;  // rows 3 to 15, where the list stands
};

// One pass as the main driver makes it, without the title and key bars.
bool run_pass(Pass& pass) {
    screen_clear(machine.screen);
    char program[] = "A:\\VEMRO.EXE";
    char* argv[] = {program, nullptr};
    const bool ended = ends_program([&] {
        read_options(1, argv);
        pass.slot_count = read_definitions();
    });
    if (ended) return false;
    pass.table = systems;
    for (int row = 3; row <= 15; ++row)
        for (int column = 1; column <= screen_columns; ++column)
            pass.list.push_back(machine.screen.cells[row - 1][column - 1]);
    return true;
}

bool same_text(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// True when the text (up to a Ctrl-Z) ends in a double-byte lead byte.
bool ends_in_lead_byte(const std::uint8_t* data, std::size_t size) {
    const void* stop = std::memchr(data, 0x1A, size);
    const std::size_t end = stop ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(stop) - data) : size;
    return end > 0 && is_lead_byte(data[end - 1]);
}

void compare(const Pass& first, const Pass& second, bool compare_drawing) {
    if (first.slot_count != second.slot_count) finding("slot count differs through the fast-start file");
    const SystemTable& a = first.table;
    const SystemTable& b = second.table;
    for (int slot = 0; slot < slot_total; ++slot) {
        const SystemEntry& x = a.entries[slot];
        const SystemEntry& y = b.entries[slot];
        if (x.line_number != y.line_number) {
            std::fprintf(stderr, "slot %c: line %d, through the fast-start file %d\n", 'A' + slot,
                         static_cast<int>(x.line_number), static_cast<int>(y.line_number));
            finding("line number differs through the fast-start file");
        }
        if (!same_text(x.description, y.description)) finding("description differs through the fast-start file");
        if (x.boot_drive != y.boot_drive) finding("boot drive differs through the fast-start file");
        if (!same_text(x.password, y.password) || !same_text(x.default_user, y.default_user) ||
            x.access_kind != y.access_kind)
            finding("protection differs through the fast-start file");
        if (!same_text(x.run_command, y.run_command)) finding("entry command differs through the fast-start file");
        if (x.selectable != y.selectable) finding("selectable differs through the fast-start file");
    }
    if (!same_text(a.edit_template, b.edit_template) || !same_text(a.pre_restart_command, b.pre_restart_command) ||
        !same_text(a.function_command, b.function_command))
        finding("program-wide command differs through the fast-start file");
    for (int key = 0; key < 10; ++key)
        if (!same_text(a.key_labels[key], b.key_labels[key])) finding("key label differs through the fast-start file");
    for (std::size_t i = 0; compare_drawing && i < first.list.size(); ++i)
        if (!(first.list[i] == second.list[i])) {
            std::fprintf(stderr, "row %d column %d: %04x/%d, through the fast-start file %04x/%d\n",
                         static_cast<int>(3 + i / screen_columns), static_cast<int>(1 + i % screen_columns),
                         first.list[i].code, first.list[i].attribute, second.list[i].code, second.list[i].attribute);
            finding("configuration list drawn differently through the fast-start file");
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 16384) return 0;
    FuzzMachine fuzz;
    fuzz.box.write_file("A:\\VEMRO.DAT", std::string(reinterpret_cast<const char*>(data), size));
    Pass first, second;
    if (!run_pass(first)) return 0;
    if (!run_pass(second)) finding("the second pass ended although the first did not");
    if (std::memchr(data, 0, size) == nullptr) compare(first, second, !ends_in_lead_byte(data, size));
    return 0;
}
