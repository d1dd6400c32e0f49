// What every host option shares: the program's pass read without a
// terminal, with every write to the drives held in the overlay; fatal ends
// caught; Shift-JIS texts shown as UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos_files.h"  // host_path_of, which the host's messages use

// The program's own path and the MS-DOS words, as the option reader takes
// them; the texts stay alive (and are upper-cased in place) while it runs.
struct DosCommandLine {
    std::vector<std::string> words;
    std::vector<char*> argv;
    explicit DosCommandLine(const std::vector<std::string>& dos_words);
    int argc() const { return static_cast<int>(argv.size()) - 1; }
};

// Attaches an end hook that throws the program's end, so that a fatal error
// inside a reader or the writer comes back to the host option; with
// hold_writes starts the overlay, so that nothing the program writes
// reaches the drives.
void host_session_start(bool hold_writes = true);

// A message the program wrote to standard error, as UTF-8 without the line
// ends around it.
std::string host_message(const std::string& shift_jis);

// Runs a step of the program; false when it ended the program instead, with
// its message (UTF-8) in fatal.
template <typename Step> bool host_call(Step step, std::string& fatal);
bool host_call_impl(void (*step)(void*), void* context, std::string& fatal);
template <typename Step> bool host_call(Step step, std::string& fatal) {
    return host_call_impl([](void* c) { (*static_cast<Step*>(c))(); }, &step, fatal);
}

// read_options and read_definitions as a pass runs them; false with the
// message when the pass ended the program (no definition file, say).
bool host_read_pass(const std::vector<std::string>& dos_words, std::int16_t& slot_count, std::string& fatal);

// Shift-JIS bytes as UTF-8 through iconv (CP932). With show_controls, control
// bytes other than line feed show as their pictures ("␛", "␍"); bytes that
// are no Shift-JIS show as "\xNN".
std::string utf8_text(const std::string& shift_jis, bool show_controls = false);

// An MS-DOS path with its drive: a path without one starts at the root of
// the current drive ("VEMRO.DAT" is "A:\VEMRO.DAT").
std::string full_dos_path(const std::string& dos_path);
