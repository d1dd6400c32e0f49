// The next boot, run by a real MS-DOS command interpreter: dosbox, headless,
// mounts the drives of a tree (drive X in root/x), makes the boot drive
// current and runs its AUTOEXEC.BAT.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

inline bool dosbox_installed() { return std::system("command -v dosbox > /dev/null 2>&1") == 0; }

// False when dosbox could not be run; its output is in root/dosbox.log.
inline bool boot_in_dosbox(const std::string& root, char boot_drive) {
    const std::string home = root + "/home";
    std::filesystem::create_directories(home);
    std::string command = "HOME='" + home + "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 120 dosbox";
    for (char d : {'A', 'B'}) {
        const std::string dir = root + "/" + static_cast<char>(d - 'A' + 'a');
        if (std::filesystem::is_directory(dir)) command += std::string(" -c 'mount ") + d + " \"" + dir + "\"'";
    }
    command += std::string(" -c '") + boot_drive + ":' -c 'call AUTOEXEC.BAT' -c exit > '" + root + "/dosbox.log' 2>&1";
    return std::system(command.c_str()) == 0;
}
