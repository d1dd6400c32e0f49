// Placeholder: the MS-DOS file services and program execution are built by
// the foundation work; this file goes when they land.
#include "platform/dos_files.h"
#include "platform/machine.h"
#include "platform/programs.h"

bool dos_file_exists(const char*) { return false; }
bool dos_find_file(const char*, DosDirEntry*) { return false; }
DosFile* dos_open_read(const char*) { return nullptr; }
DosFile* dos_create(const char*) { return nullptr; }
DosFile* dos_open_append(const char*) { return nullptr; }
bool dos_read_line(DosFile*, char*, std::size_t) { return false; }
bool dos_write_text(DosFile*, const char*) { return false; }
bool dos_close(DosFile*) { return false; }
bool dos_rename(const char*, const char*) { return false; }
int dos_current_drive() { return 0; }
bool dos_host_path(const char*, std::string&) { return false; }

void run_command_line(const char*) {}
void replace_program(const char*, const std::vector<std::string>&) {}
std::string translate_command_line(const char* command_line) { return command_line; }

bool machine_start_from_environment(std::string&) { return true; }
