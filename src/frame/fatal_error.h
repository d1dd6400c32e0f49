// Fatal errors: a cleared screen, one numbered message, exit status 1.
#pragma once

[[noreturn]] void fatal_error(int code);

// The message that fatal_error writes for a code; nullptr for other codes.
const char* fatal_error_message(int code);
