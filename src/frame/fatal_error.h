// Fatal errors: a cleared screen, one numbered message, exit status 1.
#pragma once

[[noreturn]] void fatal_error(int code);
