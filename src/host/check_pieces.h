// Reading a file in pieces as the program's readers do (the drive layer's
// text mode, pieces of at most size - 1 bytes), while keeping the line
// number an editor shows: a piece that does not end in a line end is
// followed by a piece of the same line.
#pragma once

#include <cstring>
#include <string>

#include "deffile/line_text.h"
#include "platform/dos_files.h"

struct PieceReader {
    DosFile* file = nullptr;
    long line = 0;           // editor line of the piece read last
    bool continued = false;  // the piece read last continues the line before it
    bool cut = false;        // the piece read last has no line end: the line goes on
    long pieces = 0;         // pieces read, as the reader counts lines

    explicit PieceReader(const std::string& dos_path) : file(dos_open_read(dos_path.c_str())) {}
    ~PieceReader() {
        if (file) static_cast<void>(dos_close(file));
    }
    PieceReader(const PieceReader&) = delete;
    PieceReader& operator=(const PieceReader&) = delete;

    bool next(char* piece, std::size_t size) {
        if (!file || !dos_read_line(file, piece, size)) return false;
        continued = cut;
        if (!continued) ++line;
        const std::size_t length = std::strlen(piece);
        cut = length == size - 1 && piece[length - 1] != '\n';
        ++pieces;
        return true;
    }
};

// The text of a piece without its line end.
inline std::string without_line_end(const char* piece) {
    std::string text = piece;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}
