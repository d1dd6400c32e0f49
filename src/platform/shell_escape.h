// The interactive shell of the shell escape: $SHELL, else /bin/sh. Its user
// is told to type EXIT, so the shell starts with a start-up file of its own
// (a temporary file) that reads the user's usual start-up files first and
// then makes EXIT, in every mix of case, an alias of exit. bash gets it as
// --rcfile; other shells (sh, dash, ksh ...) through ENV, which is put back
// to the user's own value inside. The user's files are never changed.
#pragma once

#include <string>
#include <vector>

struct ShellEscape {
    std::vector<std::string> words;  // the program and its arguments
    std::string env;                 // ENV for the shell; empty: ENV left as it is
    std::string start_file;          // the temporary start-up file; empty: none
};

// Without a start-up file (none could be written) the shell runs as it is.
ShellEscape prepare_shell_escape();

// Removes the start-up file once the shell has ended.
void finish_shell_escape(const ShellEscape& shell);
