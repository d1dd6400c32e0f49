// The search for the option block, starting at paths.option_path.
#pragma once

// Follows "^DEF_FILE=" lines from paths.option_path and applies the option
// block where the search ends; sets option_path and option_block_line.
void read_option_file();
