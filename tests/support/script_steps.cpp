/*
 * Builds script steps and key values, with the scan code in the high byte and the character in the
 * low one.
 */
#include "support/script_steps.h"

namespace keys {
// Going through unsigned char keeps a byte such as 0x82 from becoming 0xFF82 by sign extension.
std::uint16_t ch(char c) { return static_cast<unsigned char>(c); }
// f(1) is 0x6200 and f(10) is 0x6B00.
std::uint16_t f(int n) { return static_cast<std::uint16_t>((0x62 + n - 1) << 8); }
const std::uint16_t ins = 0x38 << 8, help = 0x3F << 8;
const std::uint16_t up = 0x3A << 8 | 0x0B, down = 0x3D << 8 | 0x0A;
const std::uint16_t left = 0x3B << 8 | 0x08, right = 0x3C << 8 | 0x0C;
const std::uint16_t enter = 0x1C << 8 | 13, escape = 27, tab = 0x0F << 8 | 9, backspace = 0x0E << 8 | 8;
}  // namespace keys

ScriptStep press(std::uint16_t value) { return ScriptStep{ScriptStep::key, value, false, 0, {}}; }
ScriptStep press(char c) { return press(keys::ch(c)); }
// SHIFT counts for this key alone; a shift step holds until the next one.
ScriptStep press_shifted(char c) { return ScriptStep{ScriptStep::key, keys::ch(c), true, 0, {}}; }
ScriptStep wait_ms(std::int64_t ms) { return ScriptStep{ScriptStep::wait, 0, false, ms, {}}; }
ScriptStep snap(const std::string& name) { return ScriptStep{ScriptStep::snapshot, 0, false, 0, name}; }
ScriptStep measure(const std::string& name) { return ScriptStep{ScriptStep::measure, 0, false, 0, name}; }
ScriptStep resize_terminal(int rows) {
    return ScriptStep{ScriptStep::resize, static_cast<std::uint16_t>(rows), false, 0, {}};
}
std::vector<ScriptStep> type_text(const std::string& text) {
    std::vector<ScriptStep> steps;
    // Goes by bytes, so a double-byte character becomes two presses.
    for (char c : text) steps.push_back(press(c));
    return steps;
}
