// The program's version, as the title bar, the usage text and --version show it.
#pragma once

constexpr const char* program_version = "v1.90";
