// Key scripts: what the test machine's keyboard is given, step by step, in
// virtual time (played by the script player).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Key values as the keyboard gives them (scan << 8 | character).
namespace keys {
std::uint16_t ch(char c);  // an ordinary character key
std::uint16_t f(int n);    // f1 to f10
extern const std::uint16_t ins, help, up, down, left, right, enter, escape, tab, backspace;
}  // namespace keys

struct ScriptStep {
    enum Kind { key, wait, snapshot, shift, measure, resize } kind = key;
    std::uint16_t value = 0;  // key: the key value; shift: 1 held, 0 released; resize: the terminal's rows
    bool shift_held = false;  // key: SHIFT held with it
    std::int64_t ms = 0;      // wait
    std::string name;         // snapshot, measure
};

// Builders for scripts: {press('B'), wait_ms(3000), press(keys::enter), snap("after")}.
ScriptStep press(std::uint16_t value);
ScriptStep press(char c);
ScriptStep press_shifted(char c);
ScriptStep wait_ms(std::int64_t ms);
ScriptStep snap(const std::string& name);
ScriptStep measure(const std::string& name);                 // records the run's Usage under this name
ScriptStep resize_terminal(int rows);                        // the terminal now offers this many rows
std::vector<ScriptStep> type_text(const std::string& text);  // one press per character
