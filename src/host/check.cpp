// --check [FILE]: reads the files a start would read (or FILE) with the
// program's own option reader and definition-file reader, on the overlay so
// that not even the fast-start file is written, and reports the traps.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "common/bounded_text.h"
#include "control/options.h"
#include "deffile/definition_reader.h"
#include "frame/fatal_error.h"
#include "host/check.h"
#include "host/host_options.h"
#include "host/host_session.h"
#include "platform/dos_files.h"
#include "platform/drive_overlay.h"
#include "platform/machine.h"
#include "state/program_state.h"

namespace {

// FILE as an MS-DOS path: as written when it has a drive or a backslash;
// a host path inside a mapped drive by that drive; any other host file by a
// free drive letter mapped to its directory for the check.
bool dos_path_of_file(const std::string& file, const std::string& shown, std::string& dos_path, std::string& error) {
    const bool dos_named = (file.size() >= 2 && file[1] == ':') || file.find('\\') != std::string::npos;
    const std::string host = dos_named ? host_path_of(file.c_str()) : file;
    if (dos_named && host.empty()) {
        // A drive without host files (a disk image), or a path that names nothing.
        if (dos_file_exists(file.c_str())) {
            dos_path = file;
            return true;
        }
        error = shown + ": " + std::strerror(ENOENT);
        return false;
    }
    struct stat info {};
    if (stat(host.c_str(), &info) != 0) {
        error = shown + ": " + std::strerror(errno);
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        error = shown + ": is a directory";
        return false;
    }
    if (dos_named) {
        dos_path = file;
        return true;
    }
    char real[4096];
    if (!realpath(file.c_str(), real)) {
        error = shown + ": " + std::strerror(errno);
        return false;
    }
    const std::string real_host = real;
    for (int d = 0; d < 26; ++d) {
        const std::string& root = machine.drives.root[d];
        if (root.empty() || real_host.compare(0, root.size() + 1, root + "/") != 0) continue;
        dos_path = std::string(1, static_cast<char>('A' + d)) + ":\\" + real_host.substr(root.size() + 1);
        for (char& c : dos_path) c = c == '/' ? '\\' : c;
        return true;
    }
    for (int d = 25; d >= 0; --d) {
        if (!machine.drives.root[d].empty()) continue;
        const std::size_t slash = real_host.rfind('/');
        machine.drives.root[d] = slash == 0 ? "/" : real_host.substr(0, slash);
        machine.drives.read_only[d] = true;
        dos_path = std::string(1, static_cast<char>('A' + d)) + ":\\" + real_host.substr(slash + 1);
        return true;
    }
    error = "no free drive letter for " + file;
    return false;
}

std::string host_bytes(const std::string& dos_path) {
    std::string bytes;
    return dos_read_drive_bytes(dos_path.c_str(), bytes) ? bytes : std::string();
}

// The fatal ending of a start, by its number and message, with the English
// line the start gives its host user.
std::string start_ending(const std::string& message, std::string notes) {
    while (!notes.empty() && notes.back() == '\n') notes.pop_back();
    const std::size_t colon = notes.find(": ", notes.find("fatal error "));
    const std::string why = colon == std::string::npos ? "" : " (" + notes.substr(colon + 2) + ")";
    for (int code = 50; code <= 56; ++code)
        if (const char* text = fatal_error_message(code); text && message == host_message(text))
            return "a start ends with fatal error " + std::to_string(code) + ": " + message + why;
    return "a start ends with: " + message + why;
}

// A file of the findings by its MS-DOS path; FILE by the name it was given.
struct FileNames {
    std::string file_dos_path;
    std::string file_shown;
    std::string operator()(const std::string& dos_path) const {
        if (!file_shown.empty() && full_dos_path(dos_path) == full_dos_path(file_dos_path)) return file_shown;
        return utf8_text(full_dos_path(dos_path));
    }
};

void print_finding(const CheckFinding& f, const FileNames& names, std::string& output) {
    output += names(f.file);
    if (f.line > 0) output += ":" + std::to_string(f.line);
    output += f.note ? ": note: " : ": warning: ";
    output += f.message;
    output += "\n";
}

}  // namespace

int CheckReport::warnings() const {
    int count = 0;
    for (const CheckFinding& f : findings) count += f.note ? 0 : 1;
    return count;
}

int run_check(const std::string& file, const std::vector<std::string>& dos_words, std::string& output,
              std::size_t output_limit, const std::string& file_shown) {
    host_session_start();
    std::string error;
    FileNames names;
    if (!file.empty()) {
        std::string dos_path;
        names.file_shown = file_shown.empty() ? file : file_shown;
        if (!dos_path_of_file(file, names.file_shown, dos_path, error)) {
            output = error;
            return 2;
        }
        names.file_dos_path = dos_path;
        // FILE read as a data mode's file: its own options and configurations.
        copy_text(paths.mode_definition_path, dos_path.c_str());
        copy_text(paths.mode_fast_start_path, (dos_path + ".FST").c_str());
    }

    CheckReport report;
    std::vector<long> header_lines;
    DosCommandLine line(dos_words);
    // Where the option reader begins its search: the data mode's file, else
    // the program's own path with ".DAT" from its first ".".
    const std::string program = machine.program_path;
    const std::string first_option_file =
        file.empty() ? program.substr(0, program.find('.')) + ".DAT" : std::string(paths.mode_definition_path);
    std::string fatal;
    const bool options_read = host_call([&] { read_options(line.argc(), line.argv.data()); }, fatal);
    const std::string option_path = paths.option_path;
    const std::string definition_path = paths.definition_path;
    const bool separate_option_file = host_path_of(option_path.c_str()) != host_path_of(definition_path.c_str());

    if (separate_option_file && dos_file_exists(first_option_file.c_str()))
        check_bytes(first_option_file, host_bytes(first_option_file), report);
    check_option_file(first_option_file, report);
    check_settings(option_path, report);
    check_scheduler_files(report);
    // A missing definition file is told with the start's fatal error below.
    if (dos_file_exists(definition_path.c_str())) {
        check_bytes(definition_path, host_bytes(definition_path), report);
        check_definition_file(definition_path, !separate_option_file, report, header_lines);
    }

    // The readers themselves, as a start runs them, with the fast-start file
    // out of the way so that the definition file is what is read: how the
    // start ends, if it ends before the menu.
    static_cast<void>(dos_delete(paths.fast_start_path));
    machine.host_notes.clear();
    if (!options_read || !host_call([] { read_definitions(); }, fatal))
        report.warn(options_read ? definition_path : first_option_file, 0, start_ending(fatal, machine.host_notes));
    else
        check_switches(definition_path, header_lines, report);
    overlay_stop();

    // By file, in the order the files are first named, and by line.
    std::vector<std::string> files;
    auto rank = [&](const std::string& name) {
        const auto at = std::find(files.begin(), files.end(), name);
        return static_cast<std::size_t>(at - files.begin());
    };
    for (const CheckFinding& f : report.findings)
        if (std::find(files.begin(), files.end(), f.file) == files.end()) files.push_back(f.file);
    std::stable_sort(report.findings.begin(), report.findings.end(), [&](const CheckFinding& a, const CheckFinding& b) {
        return rank(a.file) != rank(b.file) ? rank(a.file) < rank(b.file) : a.line < b.line;
    });
    for (const CheckFinding& f : report.findings) {
        if (output.size() >= output_limit) {
            output += "vemro: more findings not shown\n";
            break;
        }
        print_finding(f, names, output);
    }
    const int warnings = report.warnings();
    const std::string host = host_path_of(definition_path.c_str());
    const bool shown_as_given = names(definition_path) != utf8_text(full_dos_path(definition_path));
    output +=
        names(definition_path) + (host.empty() || shown_as_given ? "" : " (" + host + ")") + ": " +
        (warnings == 0 ? std::string("clean") : std::to_string(warnings) + " warning" + (warnings == 1 ? "" : "s")) +
        "\n";
    return warnings == 0 ? 0 : 1;
}

int host_check(const HostCommand& command) {
    std::string output;
    const int status = run_check(command.file, command.dos_words, output, 1 << 20, command.file_as_given);
    if (status == 2) {
        std::fprintf(stderr, "vemro: %s\n", output.c_str());
        return 2;
    }
    std::fputs(output.c_str(), stdout);
    return status;
}
