// --check over a definition file: the input is VEMRO.DAT, then (after a byte
// 0xFF) OTHER.DAT, a target for "^DEF_FILE=" lines, then X.SYS for @LOAD
// lines. The check must end, leave the drive as it was (it runs on the
// overlay), close every file, and keep its output within its bound.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/check.h"
#include "platform/drive_overlay.h"
#include "support/fuzz_machine.h"

namespace {

constexpr std::size_t output_limit = 64 * 1024;

std::string read_host(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 16384) return 0;
    const std::vector<std::string> parts = split_input(data, size, 3);
    FuzzMachine fuzz;
    const std::string definitions = fuzz.box.write_file("A:\\VEMRO.DAT", parts[0]);
    fuzz.box.write_file("A:\\OTHER.DAT", parts[1]);
    fuzz.box.write_file("A:\\X.SYS", parts[2]);

    std::string output;
    int status = 0;
    const bool ended = ends_program([&] { status = run_check("", {}, output, output_limit); });
    if (ended) finding("--check ended the program");
    if (status != 0 && status != 1) finding("--check gave a status other than 0 or 1");
    if (output.size() > output_limit + 4096) finding("--check wrote more than its bound");
    if (overlay_active()) finding("the overlay is still active after --check");
    if (read_host(definitions) != parts[0]) finding("--check changed VEMRO.DAT");
    for (const char* name : {"VEMRO.FST", "VEMRO.LOG", "AUTO_RUN.BAT", "CONFIG.SYS"})
        if (std::filesystem::exists(fuzz.box.root + "/a/" + name)) finding("--check wrote a file on the drive");
    return 0;
}
