// The floor of the whole-program benchmarks: a bare ncurses program that
// draws one full 80x25 screen of text and then, with "wait", blocks until a
// key arrives; without it, ends at once. The last row holds "FLOOR-END" so
// that a driver can tell when the whole screen has arrived.
#include <curses.h>

#include <clocale>
#include <cstring>

int main(int argc, char** argv) {
    const bool wait_for_key = argc > 1 && std::strcmp(argv[1], "wait") == 0;
    std::setlocale(LC_ALL, "");
    initscr();
    cbreak();
    noecho();
    keypad(stdscr, TRUE);
    for (int row = 0; row < 25; ++row) {
        attrset(row % 2 ? A_REVERSE : A_NORMAL);
        for (int column = 0; column < 80; ++column) mvaddch(row, column, 'A' + (row + column) % 26);
    }
    attrset(A_NORMAL);
    mvaddstr(24, 60, "FLOOR-END");
    refresh();
    if (wait_for_key) getch();
    endwin();
    return 0;
}
