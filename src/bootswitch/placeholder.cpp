// Placeholder: the boot switch is built by its own work; this file goes when
// it lands.
#include <cstdlib>

#include "bootswitch/boot_drive_check.h"
#include "bootswitch/fatal_error.h"
#include "bootswitch/startup_files.h"

void write_startup_files(int) {}
void copy_load_file(char*, DosFile*, int) {}
std::int16_t check_boot_drive() { return 0; }
int show_error_box(const char*, const char*) { return 27; }
int critical_error_handler() { return 0; }
void fatal_error(int) { std::exit(1); }
