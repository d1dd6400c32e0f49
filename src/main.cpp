// The product: attaches the real clock and the terminal, then runs VEMRO.
#include <cstdio>
#include <string>
#include <vector>

#include "control/main_driver.h"
#include "platform/machine.h"

int main(int argc, char** argv) {
    std::string error;
    if (!machine_start_from_environment(error)) {
        std::fprintf(stderr, "vemro: %s\n", error.c_str());
        return 1;
    }
    // The program's own path as MS-DOS gives it, then the arguments.
    std::vector<std::string> words{machine.program_path};
    for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
    std::vector<char*> dos_argv;
    for (std::string& word : words) dos_argv.push_back(word.data());
    dos_argv.push_back(nullptr);
    vemro_main(static_cast<int>(words.size()), dos_argv.data());
}
