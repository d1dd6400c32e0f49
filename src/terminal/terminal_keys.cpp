// Decoding the terminal's bytes into PC-98 key values, sequence by sequence.
#include "terminal/terminal_keys.h"

#include <cstring>

namespace {

constexpr unsigned char escape = 0x1B;

constexpr std::uint16_t value_of(int scan, int character) { return static_cast<std::uint16_t>(scan << 8 | character); }

constexpr std::uint16_t up = value_of(0x3A, 0x0B), left = value_of(0x3B, 0x08);
constexpr std::uint16_t right = value_of(0x3C, 0x0C), down = value_of(0x3D, 0x0A);
constexpr std::uint16_t ins = value_of(0x38, 0), help = value_of(0x3F, 0), del = value_of(0x39, 0x7F);
constexpr std::uint16_t enter = value_of(0x1C, 13), backspace = value_of(0x0E, 8), tab = value_of(0x0F, 9);
constexpr std::uint16_t none = 0;  // no PC-98 key: the input is dropped

constexpr std::uint16_t function_key(int n) { return value_of(0x62 + n - 1, 0); }

// A byte that stands for itself.
std::uint16_t byte_value(unsigned char c) {
    switch (c) {
        case 0: return none;  // Ctrl-Space, Ctrl-@
        case 8:
        case 127: return backspace;
        case 10:
        case 13: return enter;
        case 9: return tab;
        default: return c < 0x80 ? c : none;
    }
}

// ESC [ parameters final: the cursor keys, and the keys numbered by their
// first parameter ("ESC [ 1 5 ~" is F5). Modifiers after a ";" are ignored.
std::uint16_t control_sequence_value(const unsigned char* parameters, std::size_t length, unsigned char final) {
    switch (final) {
        case 'A': return up;
        case 'B': return down;
        case 'C': return right;
        case 'D': return left;
        case 'F': return help;  // End
        case 'P':
        case 'Q':
        case 'R':
        case 'S': return function_key(final - 'P' + 1);
        case '~': break;
        default: return none;
    }
    int number = 0;
    for (std::size_t i = 0; i < length && parameters[i] >= '0' && parameters[i] <= '9' && number < 1000; ++i)
        number = number * 10 + (parameters[i] - '0');
    if (number >= 11 && number <= 15) return function_key(number - 10);
    if (number >= 17 && number <= 21) return function_key(number - 11);
    switch (number) {
        case 2: return ins;
        case 3: return del;
        case 4:
        case 8:
        case 24: return help;  // End (4, 8) and F12
        default: return none;
    }
}

// ESC O final: cursor and function keys in application mode, the keypad.
std::uint16_t single_shift_value(unsigned char final) {
    switch (final) {
        case 'A': return up;
        case 'B': return down;
        case 'C': return right;
        case 'D': return left;
        case 'F': return help;
        case 'M': return enter;
        case 'P':
        case 'Q':
        case 'R':
        case 'S': return function_key(final - 'P' + 1);
        case 'j': return '*';
        case 'k': return '+';
        case 'l': return ',';
        case 'm': return '-';
        case 'n': return '.';
        case 'o': return '/';
        default: return final >= 'p' && final <= 'y' ? static_cast<std::uint16_t>('0' + final - 'p') : none;
    }
}

bool is_final(unsigned char c) { return c >= 0x40 && c <= 0x7E; }

struct Step {
    std::size_t used = 0;  // bytes taken; 0: the bytes end inside a sequence
    KeyEvent key;          // value none: nothing to queue
};

Step key(std::size_t used, std::uint16_t value, bool shift = false) { return Step{used, KeyEvent{value, shift}}; }

// An escape sequence at p. When the bytes end inside it and more may follow,
// nothing is taken yet; when nothing more will come, the ESC is a key of its
// own and the rest follows as typed.
Step escape_step(const unsigned char* p, std::size_t n, bool more_may_follow) {
    const Step unfinished = more_may_follow ? Step{} : key(1, 27);
    if (n < 2) return unfinished;
    const unsigned char second = p[1];
    if (second >= '0' && second <= '9') return key(2, second, true);  // Alt with a digit
    if (second == 'O') {
        if (n < 3) return unfinished;
        return is_final(p[2]) ? key(3, single_shift_value(p[2])) : key(2, none);  // broken off: the odd byte follows
    }
    if (second != '[') return key(1, 27);  // ESC, then the key behind it
    if (n < 3) return unfinished;
    if (p[2] == '[') {  // the Linux console's F1-F5: ESC [ [ A to E
        if (n < 4) return unfinished;
        if (!is_final(p[3])) return key(3, none);
        return key(4, p[3] >= 'A' && p[3] <= 'E' ? function_key(p[3] - 'A' + 1) : none);
    }
    std::size_t i = 2;
    while (i < n && p[i] >= 0x20 && p[i] <= 0x3F) ++i;
    if (i == n) return unfinished;
    if (!is_final(p[i])) return key(i, none);  // broken off: dropped, the odd byte follows
    return key(i + 1, control_sequence_value(p + 2, i - 2, p[i]));
}

// A UTF-8 character: no PC-98 key, dropped whole.
Step utf8_step(const unsigned char* p, std::size_t n, bool more_may_follow) {
    const unsigned char lead = p[0];
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 1;
    std::size_t i = 1;
    while (i < length && i < n && p[i] >= 0x80 && p[i] <= 0xBF) ++i;
    if (i < length && i == n && more_may_follow) return Step{};
    return key(i, none);
}

Step decode_step(const unsigned char* p, std::size_t n, bool more_may_follow) {
    if (p[0] == escape) return escape_step(p, n, more_may_follow);
    if (p[0] >= 0x80) return utf8_step(p, n, more_may_follow);
    return key(1, byte_value(p[0]));
}

// Decodes bytes; what an unfinished sequence at the end leaves is held.
void decode(KeyDecoder& decoder, const unsigned char* bytes, std::size_t length, bool more_may_follow,
            std::vector<KeyEvent>& keys) {
    std::size_t at = 0;
    while (at < length) {
        const Step step = decode_step(bytes + at, length - at, more_may_follow);
        if (step.used == 0) break;
        if (step.key.value != none) keys.push_back(step.key);
        at += step.used;
    }
    const std::size_t rest = length - at;
    // A "sequence" longer than any key's is no key: it is dropped.
    decoder.held_length = rest <= sizeof decoder.held ? static_cast<int>(rest) : 0;
    if (decoder.held_length > 0) std::memmove(decoder.held, bytes + at, rest);
}

}  // namespace

void decode_keys(KeyDecoder& decoder, const unsigned char* bytes, std::size_t length, std::vector<KeyEvent>& keys) {
    std::vector<unsigned char> all(decoder.held, decoder.held + decoder.held_length);
    all.insert(all.end(), bytes, bytes + length);
    decode(decoder, all.data(), all.size(), true, keys);
}

void decode_keys_timed_out(KeyDecoder& decoder, std::vector<KeyEvent>& keys) {
    unsigned char held[sizeof decoder.held];
    const std::size_t length = static_cast<std::size_t>(decoder.held_length);
    std::memcpy(held, decoder.held, length);
    decode(decoder, held, length, false, keys);
}
