// The interactive shell of the shell escape: $SHELL, else /bin/sh. Its user
// is told to type EXIT, so the shell starts with a start-up file of its own
// (a temporary file) that reads the user's usual start-up files first and
// then makes EXIT, in every mix of case, an alias of exit. bash gets it as
// --rcfile; other shells (sh, dash, ksh ...) through ENV, which is put back
// to the user's own value inside. The user's files are never changed.
// The shell is started interactive (-i), on the terminal for all three
// standard streams, so a program run as `vemro 2>log` still gives its user a
// prompt on the screen and the EXIT alias.
#pragma once

#include <string>
#include <vector>

struct ShellEscape {
    std::vector<std::string> words;  // the program and its arguments
    std::string env;                 // ENV for the shell; empty: ENV left as it is
    std::string start_file;          // the temporary start-up file; empty: none
    bool on_terminal = false;        // standard streams that are no terminal become the terminal
};

// Without a start-up file (none could be written) the shell runs as it is.
ShellEscape prepare_shell_escape();

// In the child, before the exec: every standard stream that is no terminal
// is opened on the controlling terminal (left as it is without one).
void attach_to_terminal();

// Removes the start-up file once the shell has ended.
void finish_shell_escape(const ShellEscape& shell);
