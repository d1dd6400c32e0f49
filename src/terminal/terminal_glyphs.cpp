// Text-screen cells as Unicode characters: Shift-JIS through the C library's
// converter, the half-width graphic codes through tables of their own.
#include "terminal/terminal_glyphs.h"

#include <iconv.h>

#include "platform/text_screen.h"

namespace {

constexpr char32_t unknown_narrow = U'?';
constexpr char32_t unknown_wide = U'？';

// Position of a trail byte in its row of 94 codes (0x40 to 0x9E without 0x7F).
int row_index(int trail) { return trail - 0x40 - (trail > 0x7F ? 1 : 0); }

// The half-width graphic codes. Lead 0x85 with a trail up to 0x9E holds the
// ASCII characters "!" to "~" in order; lead 0x86 the box pieces: lines first,
// then the corners in groups of four, the tees in groups of eight and the
// crosses.
char32_t half_width_graphic(std::uint16_t code) {
    const int trail = code & 0xFF;
    if (trail < 0x40 || trail > 0x9E) return unknown_narrow;
    const int index = row_index(trail);
    if (code >> 8 == 0x85) return static_cast<char32_t>(U'!' + index);
    static constexpr struct {
        int last;
        char32_t glyph;
    } pieces[] = {{5, U'─'},  {17, U'│'}, {21, U'┌'}, {25, U'┐'}, {29, U'└'}, {33, U'┘'},
                  {41, U'├'}, {49, U'┤'}, {57, U'┬'}, {65, U'┴'}, {81, U'┼'}, {93, U'▒'}};
    for (const auto& piece : pieces)
        if (index <= piece.last) return piece.glyph;
    return unknown_narrow;
}

// A double-byte code through CP932; 0 when it has no character.
char32_t convert_double_byte(std::uint16_t code) {
    static iconv_t converter = iconv_open("UTF-32LE", "CP932");
    if (converter == reinterpret_cast<iconv_t>(-1)) return 0;
    char in[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    unsigned char out[8] = {};
    char* src = in;
    char* dst = reinterpret_cast<char*>(out);
    std::size_t in_left = sizeof in, out_left = sizeof out;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter, &src, &in_left, &dst, &out_left) == static_cast<std::size_t>(-1) || out_left != 4) return 0;
    return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | static_cast<std::uint32_t>(out[3]) << 24);
}

// Looked-up double-byte glyphs by code; 0 not looked up yet.
char32_t double_byte_cache[0x10000];

char32_t double_byte_glyph(std::uint16_t code) {
    char32_t& cached = double_byte_cache[code];
    if (cached == 0) {
        cached = convert_double_byte(code);
        if (cached == 0) cached = unknown_wide;
    }
    return cached;
}

// Index just past the escape sequence starting at i: ESC [ parameters final,
// or ESC and one more byte.
std::size_t skip_escape(const std::string& text, std::size_t i) {
    ++i;
    if (i < text.size() && text[i] == '[') {
        for (++i; i < text.size(); ++i) {
            const unsigned char byte = static_cast<unsigned char>(text[i]);
            if (byte >= 0x40 && byte <= 0x7E) return i + 1;
        }
        return i;
    }
    return i < text.size() ? i + 1 : i;
}

}  // namespace

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | c >> 6));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | c >> 12));
        out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | c >> 18));
        out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

char32_t terminal_glyph(std::uint16_t code) {
    if (code > 0xFF) return is_half_width_graphic(code) ? half_width_graphic(code) : double_byte_glyph(code);
    if (code == 0) return U' ';
    if (code >= 0x20 && code <= 0x7E) return code;
    if (code >= 0xA1 && code <= 0xDF) return U'｡' + (code - 0xA1);  // half-width katakana
    return unknown_narrow;
}

std::string terminal_text_utf8(const std::string& shift_jis) {
    std::string out;
    std::size_t i = 0;
    while (i < shift_jis.size()) {
        const unsigned char byte = static_cast<unsigned char>(shift_jis[i]);
        if (byte == 27) {
            i = skip_escape(shift_jis, i);
        } else if (byte == '\n' || byte == '\t' || byte == '\a') {
            out.push_back(static_cast<char>(byte));
            ++i;
        } else if (byte < 0x20 || byte == 0x7F) {
            ++i;  // CR and other control codes mean nothing here
        } else if (is_lead_byte(byte) && i + 1 < shift_jis.size()) {
            const auto trail = static_cast<unsigned char>(shift_jis[i + 1]);
            append_utf8(out, terminal_glyph(static_cast<std::uint16_t>(byte << 8 | trail)));
            i += 2;
        } else {
            append_utf8(out, terminal_glyph(byte));
            ++i;
        }
    }
    return out;
}
