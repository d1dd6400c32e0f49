// Reading the host command line: long options first, then the MS-DOS ones.
#include <unistd.h>

#include <climits>
#include <cstring>

#include "host/host_options.h"

namespace {

bool is_long_option(const char* word) { return std::strncmp(word, "--", 2) == 0; }

// An MS-DOS option ("/T=5", "-D:A:\DATA\", "/L") rather than a host file
// ("/tmp/VEMRO.DAT", "./VEMRO.DAT"): "/" or "-" in front and no further "/".
bool is_dos_option(const char* word) {
    return (word[0] == '/' || word[0] == '-') && std::strchr(word + 1, '/') == nullptr;
}

// A host file named relative to the user's directory, made absolute while
// that is still the current directory (the drives' root becomes it later).
// MS-DOS paths ("A:\VEMRO.DAT", "DATA\VEMRO.DAT") stay as written.
std::string absolute_host_file(const std::string& file) {
    const bool dos_path = (file.size() >= 2 && file[1] == ':') || file.find('\\') != std::string::npos;
    if (dos_path || file.empty() || file[0] == '/') return file;
    char here[PATH_MAX];
    return getcwd(here, sizeof here) ? std::string(here) + "/" + file : file;
}

bool set_action(HostCommand& command, HostAction action, const char* word) {
    if (command.action != HostAction::none) {
        command.error = std::string("only one action at a time: ") + word;
        return false;
    }
    command.action = action;
    return true;
}

// One long option at argv[i]; moves i past its value. False on an error.
bool read_long_option(HostCommand& command, int argc, char** argv, int& i, char& dry_run_letter, bool& out_given) {
    const std::string word = argv[i];
    const std::size_t equals = word.find('=');
    const std::string name = word.substr(0, equals);
    const bool inline_value = equals != std::string::npos;
    const std::string value = inline_value ? word.substr(equals + 1) : "";
    auto take_value = [&](std::string& into, bool optional) {
        if (inline_value) {
            into = value;
            return !into.empty();
        }
        if (i + 1 < argc && !is_long_option(argv[i + 1]) && !(optional && is_dos_option(argv[i + 1]))) {
            into = argv[++i];
            return true;
        }
        return optional;
    };

    if (name == "--help" && !inline_value) return set_action(command, HostAction::help, argv[i]);
    if (name == "--version" && !inline_value) return set_action(command, HostAction::version, argv[i]);
    if (name == "--list" && !inline_value) return set_action(command, HostAction::list, argv[i]);
    if (name == "--restore" && !inline_value) return set_action(command, HostAction::restore, argv[i]);
    if (name == "--check") {
        if (!set_action(command, HostAction::check, argv[i])) return false;
        if (!take_value(command.file, true)) command.error = "--check: the file name is empty";
        command.file = absolute_host_file(command.file);
        return command.error.empty();
    }
    if (name == "--dry-run") {
        if (!set_action(command, HostAction::dry_run, argv[i])) return false;
        std::string letter;
        if (!take_value(letter, false) || letter.size() != 1 ||
            !((letter[0] >= 'A' && letter[0] <= 'Z') || (letter[0] >= 'a' && letter[0] <= 'z'))) {
            command.error = "--dry-run needs a configuration letter A to Z";
            return false;
        }
        dry_run_letter = static_cast<char>(letter[0] & ~0x20);
        return true;
    }
    if (name == "--out") {
        out_given = true;
        if (!take_value(command.out_dir, false)) {
            command.error = "--out needs a directory";
            return false;
        }
        return true;
    }
    command.error = "unknown option " + word;
    return false;
}

}  // namespace

HostCommand parse_host_command(int argc, char** argv) {
    HostCommand command;
    bool any_long = false;
    for (int i = 1; i < argc; ++i) any_long = any_long || is_long_option(argv[i]);
    if (!any_long) return command;

    char letter = 0;
    bool out_given = false;
    int i = 1;
    for (; i < argc && is_long_option(argv[i]); ++i) {
        if (!read_long_option(command, argc, argv, i, letter, out_given)) {
            command.action = HostAction::usage_error;
            return command;
        }
    }
    for (; i < argc; ++i) {
        if (is_long_option(argv[i])) {
            command.action = HostAction::usage_error;
            command.error = std::string("long options come before the MS-DOS options: ") + argv[i];
            return command;
        }
        command.dos_words.emplace_back(argv[i]);
    }
    if (command.action == HostAction::none) {
        command.action = HostAction::usage_error;
        command.error = "--out goes with --dry-run";
    } else if (out_given && command.action != HostAction::dry_run) {
        command.action = HostAction::usage_error;
        command.error = "--out goes with --dry-run";
    }
    command.letter = letter;
    return command;
}

int run_host_command(const HostCommand& command) {
    switch (command.action) {
        case HostAction::help: return host_help();
        case HostAction::version: return host_version();
        case HostAction::check: return host_check(command);
        case HostAction::list: return host_list(command);
        case HostAction::dry_run: return host_dry_run(command);
        case HostAction::restore: return host_restore(command);
        case HostAction::usage_error: return host_usage_error(command.error);
        case HostAction::none: break;
    }
    return 2;
}
