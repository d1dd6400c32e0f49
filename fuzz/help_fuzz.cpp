// The help viewer: VEMRO.HLP made of the input, shown with show_help while a
// script of keys made of the input is pressed.
//
// Input parts (split at 0xFF): the keys, one per byte (low three bits 0 ESC,
// 1 Return, else a letter), then VEMRO.HLP. Without a second part there is
// no help file: the viewer then returns 1 and leaves the screen alone.
// Running out of keys ends the run, as a viewer waiting for a key would.
#include <cstdint>
#include <string>
#include <vector>

#include "common/bounded_text.h"
#include "platform/machine.h"
#include "state/program_state.h"
#include "support/fuzz_machine.h"
#include "tools/help_viewer.h"

namespace {

std::vector<ScriptStep> key_script(const std::string& bytes) {
    std::vector<ScriptStep> steps;
    for (unsigned char byte : bytes) {
        if ((byte & 7) == 0)
            steps.push_back(press(keys::escape));
        else if ((byte & 7) == 1)
            steps.push_back(press(keys::enter));
        else
            steps.push_back(press(static_cast<char>('a' + (byte >> 3) % 26)));
    }
    return steps;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 16384) return 0;
    const std::vector<std::string> parts = split_input(data, size, 1);
    if (parts[0].size() > 64) return 0;
    FuzzMachine fuzz;
    copy_text(paths.help_path, "VEMRO.HLP");
    const bool has_file = parts.size() >= 2;
    if (has_file) fuzz.box.write_file("A:\\VEMRO.HLP", parts[1]);
    fuzz.box.keys(key_script(parts[0]));

    const ScreenShot before = fuzz.box.screen();
    std::int16_t result = -1;
    if (ends_program([&] { result = show_help(); })) return 0;
    if (result != (has_file ? 0 : 1)) finding("show_help gave the wrong result");
    const ScreenShot after = fuzz.box.screen();
    if (!has_file && !(before.cells == after.cells)) finding("show_help without a file changed the screen");
    if (after.cursor_column < 1 || after.cursor_column > 80 || after.cursor_row < 1 || after.cursor_row > after.rows)
        finding("the cursor left the screen");
    return 0;
}
