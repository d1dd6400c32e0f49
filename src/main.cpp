// The product: attaches the terminal, then runs VEMRO. SHIFT held at start
// skips the program before the terminal is touched, so that a start-up
// script goes on even without a terminal. Long options ("--help") are the
// host command line and never touch the terminal. Built with VEMRO_TEST_BUILD
// (the tests' vemro_test_build) it also takes the crash tests' switches.
#include <cstdio>
#include <string>
#include <vector>

#include "control/main_driver.h"
#include "host/host_options.h"
#include "platform/machine.h"
#include "terminal/terminal_bridge.h"
#ifdef VEMRO_TEST_BUILD
#include "test_build/test_build_switches.h"
#endif

int main(int argc, char** argv) {
    const HostCommand command = parse_host_command(argc, argv);
    const bool needs_drives = command.action != HostAction::help && command.action != HostAction::version &&
                              command.action != HostAction::usage_error;
    std::string error;
    if (command.action != HostAction::none && !needs_drives) return run_host_command(command);
    if (!machine_start_from_environment(error)) {
        std::fprintf(stderr, "vemro: %s\n", error.c_str());
        return command.action == HostAction::none ? 1 : 2;
    }
#ifdef VEMRO_TEST_BUILD
    apply_test_build_switches();  // the crash and race tests' switches; the product has none
#endif
    if (command.action != HostAction::none) return run_host_command(command);
    terminal_attach_hooks();
    if (!machine.shift_now) machine.shift_now = terminal_shift_held();
    if (!machine.shift_now && !terminal_start(error)) {
        std::fprintf(stderr, "vemro: %s\n", error.c_str());
        return 1;
    }
    // The program's own path as MS-DOS gives it, then the arguments.
    std::vector<std::string> words{machine.program_path};
    words.insert(words.end(), command.dos_words.begin(), command.dos_words.end());
    std::vector<char*> dos_argv;
    for (std::string& word : words) dos_argv.push_back(word.data());
    dos_argv.push_back(nullptr);
    vemro_main(static_cast<int>(words.size()), dos_argv.data());
}
