// The option file: "^DEF_FILE=" lines in front of the option block send the
// search on to another file; the block found is applied line by line.
#include "control/option_file.h"

#include <cstring>
#include <string>
#include <vector>

#include "common/bounded_text.h"
#include "common/shift_jis.h"
#include "control/options.h"
#include "deffile/line_text.h"
#include "platform/dos_files.h"
#include "state/program_state.h"

namespace {

// A chain of redirections ends at the first file named a second time, and in
// any case after this many files.
constexpr std::size_t chain_limit = 32;

// Names the same file by the same text: the host path where there is one,
// else the name upper-cased.
std::string file_identity(const char* path) {
    std::string host;
    if (dos_host_path(path, host)) return host;
    char name[128];
    copy_text(name, path);
    upper_case_text(name);
    return name;
}

bool already_visited(const std::vector<std::string>& visited, const std::string& identity) {
    for (const std::string& seen : visited)
        if (seen == identity) return true;
    return false;
}

// Applies the block's lines up to "^DEF_END" or the end of the file.
void apply_option_block(DosFile* file) {
    char line[line_piece_size];
    while (dos_read_line(file, line)) {
        if (is_whole_line(line, "^DEF_END")) break;
        if (line[0] == ';') continue;
        char argument[line_piece_size + 2];
        normalise_option_line(line, argument, sizeof argument);
        if (argument[0] != '\0') apply_option(argument);
    }
}

enum class SearchStep { block_found, redirected, no_block };

// Reads the open option file up to its option block or a redirection.
SearchStep search_option_file(DosFile* file) {
    char line[line_piece_size];
    while (dos_read_line(file, line)) {
        if (is_whole_line(line, "^DEF_START")) return SearchStep::block_found;
        ++systems.option_block_line;
        if (starts_with(line, "^DEF_FILE=")) {
            systems.option_block_line = 0;
            compact_option_line(line);
            copy_text(paths.option_path, line + std::strlen("^DEF_FILE="));
            return SearchStep::redirected;
        }
    }
    return SearchStep::no_block;
}

}  // namespace

void read_option_file() {
    std::vector<std::string> visited;
    for (;;) {
        const std::string identity = file_identity(paths.option_path);
        if (already_visited(visited, identity) || visited.size() >= chain_limit) {
            systems.option_block_line = 0;
            return;
        }
        visited.push_back(identity);

        DosFile* file = dos_open_read(paths.option_path);
        if (file == nullptr) return;
        const SearchStep step = search_option_file(file);
        if (step == SearchStep::block_found) apply_option_block(file);
        dos_close(file);
        if (step != SearchStep::redirected) return;
    }
}
