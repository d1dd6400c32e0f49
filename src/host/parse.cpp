// Reading the host command line: long options first, then the MS-DOS ones.
// "--" ends the long options; "-h" alone is --help.
#include <unistd.h>

#include <climits>
#include <cstring>

#include "host/host_options.h"

namespace {

bool is_long_option(const char* word) { return std::strncmp(word, "--", 2) == 0 && word[2] != '\0'; }
bool is_options_end(const char* word) { return std::strcmp(word, "--") == 0; }

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// An MS-DOS option: "/" or "-" and a letter ("/T=5", "-D:A:\DATA\", "/L"),
// or the usage option "/?".
bool is_dos_option(const char* word) {
    return (word[0] == '/' || word[0] == '-') && (is_letter(word[1]) || word[1] == '?');
}

// Whether a word after --check is its FILE rather than an MS-DOS option.
// An option is "/" or "-", its letter, then nothing or a sign ("/L",
// "/T=5", "-D:A:\DATA\"); "/tmp", "/home/me/VEMRO.DAT" and "./x" are files.
bool is_check_file(const char* word) {
    if (is_long_option(word) || is_options_end(word)) return false;
    if (!is_dos_option(word) || std::strchr(word + 1, '/') != nullptr) return true;
    const char third = word[2];
    return (third >= '0' && third <= '9') || is_letter(third) || third == '.' || third == '_';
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

bool read_letter(HostCommand& command, const std::string& option, const std::string& letter) {
    if (letter.size() != 1 || !is_letter(letter[0])) {
        command.error = option + " needs a configuration letter A to Z";
        return false;
    }
    command.letter = static_cast<char>(letter[0] & ~0x20);
    return true;
}

// One long option at argv[i]; moves i past its value. False on an error.
bool read_long_option(HostCommand& command, int argc, char** argv, int& i, bool& out_given, bool& reboot_given) {
    const std::string word = argv[i];
    const std::size_t equals = word.find('=');
    const std::string name = word.substr(0, equals);
    const bool inline_value = equals != std::string::npos;
    const std::string value = inline_value ? word.substr(equals + 1) : "";
    auto take_value = [&](std::string& into) {
        if (inline_value) {
            into = value;
            return !into.empty();
        }
        if (i + 1 < argc && !is_long_option(argv[i + 1]) && !is_options_end(argv[i + 1])) {
            into = argv[++i];
            return true;
        }
        return false;
    };

    if (name == "--help" && !inline_value) return set_action(command, HostAction::help, argv[i]);
    if (name == "--version" && !inline_value) return set_action(command, HostAction::version, argv[i]);
    if (name == "--list" && !inline_value) return set_action(command, HostAction::list, argv[i]);
    if (name == "--restore" && !inline_value) return set_action(command, HostAction::restore, argv[i]);
    if (name == "--reboot" && !inline_value) return reboot_given = true;
    if (name == "--check") {
        if (!set_action(command, HostAction::check, argv[i])) return false;
        if (inline_value) {
            command.file = value;
        } else if (i + 1 < argc && is_check_file(argv[i + 1])) {
            command.file = argv[++i];
        } else {
            return true;
        }
        if (command.file.empty()) {
            command.error = "--check: the file name is empty";
            return false;
        }
        command.file_as_given = command.file;
        command.file = absolute_host_file(command.file);
        return true;
    }
    if (name == "--dry-run" || name == "--switch") {
        if (!set_action(command, name == "--switch" ? HostAction::switch_now : HostAction::dry_run, argv[i]))
            return false;
        std::string letter;
        if (!take_value(letter)) letter.clear();
        return read_letter(command, name, letter);
    }
    if (name == "--out") {
        out_given = true;
        if (!take_value(command.out_dir)) {
            command.error = "--out needs a directory";
            return false;
        }
        return true;
    }
    command.error = "unknown option " + word;
    return false;
}

HostCommand usage_error(HostCommand command, const std::string& error) {
    command.action = HostAction::usage_error;
    command.error = error;
    return command;
}

}  // namespace

HostCommand parse_host_command(int argc, char** argv) {
    HostCommand command;
    if (argc == 2 && std::strcmp(argv[1], "-h") == 0) {
        command.action = HostAction::help;
        return command;
    }
    bool out_given = false;
    bool reboot_given = false;
    int i = 1;
    for (; i < argc && is_long_option(argv[i]); ++i) {
        if (!read_long_option(command, argc, argv, i, out_given, reboot_given))
            return usage_error(command, command.error);
    }
    const bool ended = i < argc && is_options_end(argv[i]);
    if (ended) ++i;
    for (; i < argc; ++i) {
        if (!ended && is_long_option(argv[i]))
            return usage_error(command, std::string("long options come before the MS-DOS options: ") + argv[i]);
        // After a host action every word is an MS-DOS option; a start of the
        // menu hands the words to the program as MS-DOS would.
        if (command.action != HostAction::none && !is_dos_option(argv[i]))
            return usage_error(command, std::string("not an MS-DOS option (/X or -X): '") + argv[i] + "'");
        command.dos_words.emplace_back(argv[i]);
    }
    if (command.action == HostAction::none && (out_given || reboot_given))
        return usage_error(command, out_given ? "--out goes with --dry-run" : "--reboot goes with --switch");
    if (out_given && command.action != HostAction::dry_run) return usage_error(command, "--out goes with --dry-run");
    if (reboot_given && command.action != HostAction::switch_now)
        return usage_error(command, "--reboot goes with --switch");
    command.reboot = reboot_given;
    return command;
}
