#include "support/fuzz_machine.h"
#include "control/program_defaults.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <unistd.h>

#include "platform/dos_files.h"
#include "platform/machine.h"
#include "scheduler/calendar.h"
#include "scheduler/schedule_files.h"
#include "state/program_state.h"

// The linker sends the program's calls of these through the wrappers below
// (--wrap with the functions' mangled names), which keep the open files.
extern "C" {
DosFile* __real__Z13dos_open_readPKc(const char* path);
DosFile* __real__Z10dos_createPKcS0_(const char* path, const char* mode_source);
DosFile* __real__Z15dos_open_appendPKcS0_(const char* path, const char* mode_source);
DosFile* __real__Z14dos_create_newPKci(const char* path, int permissions);
bool __real__Z9dos_closeP7DosFile(DosFile* file);
}

namespace {

std::vector<DosFile*> open_files;
std::string current_root;  // the drive tree of the input being run

DosFile* keep(DosFile* file) {
    if (file != nullptr) open_files.push_back(file);
    return file;
}

}  // namespace

extern "C" {
DosFile* __wrap__Z13dos_open_readPKc(const char* path) { return keep(__real__Z13dos_open_readPKc(path)); }
DosFile* __wrap__Z10dos_createPKcS0_(const char* path, const char* mode_source) {
    return keep(__real__Z10dos_createPKcS0_(path, mode_source));
}
DosFile* __wrap__Z15dos_open_appendPKcS0_(const char* path, const char* mode_source) {
    return keep(__real__Z15dos_open_appendPKcS0_(path, mode_source));
}
DosFile* __wrap__Z14dos_create_newPKci(const char* path, int permissions) {
    return keep(__real__Z14dos_create_newPKci(path, permissions));
}
bool __wrap__Z9dos_closeP7DosFile(DosFile* file) {
    for (std::size_t i = 0; i < open_files.size(); ++i)
        if (open_files[i] == file) {
            open_files.erase(open_files.begin() + static_cast<long>(i));
            return __real__Z9dos_closeP7DosFile(file);
        }
    if (file != nullptr) finding("a file was closed that was not open");
    return __real__Z9dos_closeP7DosFile(file);
}
}

std::size_t files_left_open() { return open_files.size(); }

void close_files_left_open() {
    for (DosFile* file : open_files) __real__Z9dos_closeP7DosFile(file);
    open_files.clear();
}

void finding(const char* what) {
    std::fprintf(stderr, "FINDING: %s\n", what);
    close_files_left_open();
    if (!current_root.empty() && !std::getenv("VEMRO_KEEP_TEST_FILES")) std::filesystem::remove_all(current_root);
    std::abort();
}

std::vector<std::string> split_input(const std::uint8_t* data, std::size_t size, std::size_t count) {
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0xFF)
            parts.emplace_back();
        else
            parts.back().push_back(static_cast<char>(data[i]));
    }
    if (parts.size() < count) parts.resize(count);
    return parts;
}

FuzzMachine::FuzzMachine(DosDateTime start) : box(25, start) {
    // A mark with the fuzzer's process id, by which fuzz/run.sh finds trees
    // that a crash or a timeout left behind.
    current_root = box.root;
    if (FILE* mark = std::fopen((box.root + "/fuzz-run").c_str(), "w")) {
        std::fprintf(mark, "%d\n", static_cast<int>(getpid()));
        std::fclose(mark);
    }
    machine.run_commands = false;
    reset_to_defaults();
}

FuzzMachine::~FuzzMachine() {
    close_files_left_open();
    current_root.clear();
}
