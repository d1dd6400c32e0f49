// The MS-DOS console driver on the stand-in: standard output and standard
// error go to the screen at the shared cursor, "\n" as CR LF, and the
// driver's escape sequences act. Sequences it does not know are read up to
// their final byte (0x40-0x7E) and dropped.
#include <cstring>

#include "common/colours.h"
#include "platform/console_services.h"
#include "platform/machine.h"

namespace {

// '[' (0x5B) lies in this range too, so driver_write_byte must except it right after ESC.
bool is_final_byte(unsigned char byte) { return byte >= 0x40 && byte <= 0x7E; }

// Plain colour parameters: 0 normal, 30-37 colours, 40-47 the colours
// reversed, 4 underline, 5 blink, 7 reverse.
void select_graphic_rendition(const char* parameters) {
    std::uint16_t attribute = machine.screen.attribute;
    const char* p = parameters;
    // The body runs at least once, so empty parameters (ESC [ m) read as 0 and reset to normal.
    // Parameters act from left to right on the running attribute: "0;5" resets, then adds blink.
    do {
        int value = 0;
        while (*p >= '0' && *p <= '9') value = value * 10 + (*p++ - '0');
        // A colour replaces the low four bits and keeps the others, so 31 after 47 leaves the
        // reverse bit 0x200 set. Unlisted values change nothing.
        if (value == 0)
            attribute = normal_attribute;
        else if (value >= 30 && value <= 37)
            attribute = static_cast<std::uint16_t>((attribute & ~0xFu) | console_colours[value - 30]);
        else if (value >= 40 && value <= 47)
            attribute = static_cast<std::uint16_t>((attribute & ~0xFu) | 0x200 | console_colours[value - 40]);
        else if (value == 4)
            attribute |= 0x400;
        else if (value == 5)
            attribute |= 0x100;
        else if (value == 7)
            attribute |= 0x200;
    } while (*p++ == ';');
    machine.screen.attribute = attribute;
}

void erase_cursor_row() {
    int column = machine.screen.cursor_column;
    // Starting from column 1 makes the clear cover the whole row; the cursor's column is put back
    // afterwards.
    machine.screen.cursor_column = 1;
    clear_to_line_end();
    machine.screen.cursor_column = column;
}

// ESC [ parameters final.
void control_sequence(const char* parameters, unsigned char final) {
    // For both private modes 'h' hides and 'l' shows.
    if (std::strcmp(parameters, ">1") == 0 && (final == 'h' || final == 'l'))
        machine.function_key_line_shown = final == 'l';
    else if (std::strcmp(parameters, ">5") == 0 && (final == 'h' || final == 'l'))
        machine.cursor_visible = final == 'l';
    else if (final == 'm' && std::strspn(parameters, "0123456789;") == std::strlen(parameters))
        select_graphic_rendition(parameters);
    else if (final == 'K' && std::strcmp(parameters, "2") == 0)
        erase_cursor_row();
    else if (final == 'K' && (parameters[0] == '\0' || std::strcmp(parameters, "0") == 0))
        clear_to_line_end();
}

// Called once the final byte has been stored or found not to fit. Collecting ends before the
// length test, so an overlong sequence is dropped whole and the next byte is ordinary text again.
void finish_sequence(ConsoleDriverState& state, unsigned char final) {
    state.in_sequence = false;
    if (state.too_long) return;
    // For ESC [47m the bytes "[47m" become "[47", and control_sequence gets "47" with final 'm'.
    state.bytes[state.length - 1] = '\0';  // drop the final byte, leaving the parameters
    // ESC M moves the cursor up one row and stays put on row 1.
    if (state.length == 1 && final == 'M') {
        if (machine.screen.cursor_row > 1) --machine.screen.cursor_row;
    } else if (state.bytes[0] == '[') {
        control_sequence(state.bytes + 1, final);
    }
}

// The state lives in machine, so a sequence split over several writes still acts as one.
void driver_write_byte(unsigned char byte) {
    ConsoleDriverState& state = machine.console_driver;
    if (state.in_sequence) {
        // When the buffer is full, bytes are still consumed up to the final one, so that none of
        // them reach the screen.
        if (state.length < static_cast<int>(sizeof state.bytes))
            state.bytes[state.length++] = static_cast<char>(byte);
        else
            state.too_long = true;
        bool introducer = state.length == 1 && byte == '[';
        if (is_final_byte(byte) && !introducer) finish_sequence(state, byte);
        return;
    }
    if (byte == 27) {
        state.in_sequence = true;
        state.length = 0;
        state.too_long = false;
    } else if (byte == '\n') {
        put_char('\r');
        put_char('\n');
    } else {
        put_char(byte);
    }
}

void driver_write(const char* text) {
    for (; *text; ++text) driver_write_byte(static_cast<unsigned char>(*text));
}

}  // namespace

void write_standard_output(const char* text) { driver_write(text); }

void write_standard_error(const char* text) {
    // The record takes the text as written, escape sequences included, before the driver
    // interprets it.
    machine.standard_error_record += text;
    driver_write(text);
}
