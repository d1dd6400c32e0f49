// Host copies of files on image drives, for the host programs a command line
// names them to (the editor, the schedule tool, entry and function-key
// commands). A copy lives in a private temporary folder (mode 0700) for the
// time the program runs; afterwards a copy that changed, or a file the
// program created, goes back into the image, and the folder is removed.
#pragma once

#include <string>

// The host copy of an MS-DOS path on an image drive: made at the first call
// for the path, with the file's bytes (none when the file does not exist
// yet and may_be_new). False when the path is on no image drive or names no
// file (and may not be new), or the copy cannot be made.
bool host_copy_of(const std::string& dos_path, bool may_be_new, std::string& host);
// After the host program ended: every copy that changed goes back into its
// image; the copies and their folder are removed. A copy that cannot be
// written back is kept, and said in the host notes.
void write_back_host_copies();
