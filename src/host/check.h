// --check: what makes a definition file mean something else than its writer
// probably meant, one finding per line in the form compilers use.
#pragma once

#include <string>
#include <vector>

struct CheckFinding {
    std::string file;     // the MS-DOS path
    long line = 0;        // 1-based line in the file as an editor shows it; 0: the whole file
    bool note = false;    // a note is said, but leaves the file clean
    std::string message;  // UTF-8
};

struct CheckReport {
    std::vector<CheckFinding> findings;
    void warn(const std::string& file, long line, const std::string& message) {
        findings.push_back({file, line, false, message});
    }
    void note(const std::string& file, long line, const std::string& message) {
        findings.push_back({file, line, true, message});
    }
    int warnings() const;
};

// The bytes of the file as they are on disk: encoding, line ends, Ctrl-Z.
void check_bytes(const std::string& dos_path, const std::string& bytes, CheckReport& report);
// The option-block search of the option file: blanks after the markers, a
// "^DEF_FILE=" chain that loops or names a missing file, no "^DEF_END", and
// each option line.
void check_option_file(const std::string& dos_path, CheckReport& report);
// The configuration section of the definition file, read in pieces as the
// reader reads it: each line through the table of line traps, then what
// concerns a whole configuration, block or file.
// The lines of the configurations' headers go to header_lines, slot by slot.
void check_definition_file(const std::string& dos_path, bool is_option_file, CheckReport& report,
                           std::vector<long>& header_lines);
// With the calendar in the free space (S=2): HOLIDAY.DAT and the schedule
// files of this month and the next.
void check_scheduler_files(CheckReport& report);
// The settings in force: the rebooter, a count-down that chooses at once.
void check_settings(const std::string& option_path, CheckReport& report);
// The real switch of every configuration that can be chosen, each on a fresh
// overlay: a fatal error it ends with, at its header, unless a finding of the
// configuration already names that error.
void check_switches(const std::string& dos_path, const std::vector<long>& header_lines, CheckReport& report);

// The check of a whole start (or of FILE), the findings printed; the
// report's file names are MS-DOS paths, FILE named as file_shown. Returns
// the exit status; 2 with the one-line reason in output when FILE cannot
// be read.
int run_check(const std::string& file, const std::vector<std::string>& dos_words, std::string& output,
              std::size_t output_limit, const std::string& file_shown = "");
