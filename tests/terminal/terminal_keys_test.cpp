/*
 * Feeds byte strings, as a terminal sends them, to the key decoder and compares the PC-98 key
 * values and SHIFT states that come out. Bytes go through decode_keys, which holds an unfinished
 * sequence in the KeyDecoder between calls; decode_keys_timed_out then settles what is still held,
 * as when the escape delay runs out. Most tests do both on a fresh decoder through decode_all. The
 * tests of split and endless sequences call decode_keys alone, so that the bytes themselves have
 * to finish or drop the sequence.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "terminal/terminal_keys.h"

namespace {

using Keys = std::vector<std::pair<std::uint16_t, bool>>;  // value, SHIFT held

// Where a key has a character, the low byte is its code, as 0x0D in enter; esc is the bare
// character code with a zero high byte.
constexpr std::uint16_t esc = 27, up = 0x3A0B, down = 0x3D0A, left = 0x3B08, right = 0x3C0C;
constexpr std::uint16_t ins = 0x3800, help = 0x3F00, del = 0x397F, enter = 0x1C0D, backspace = 0x0E08, tab = 0x0F09;
// Function keys follow one another in the high byte with a zero low byte: f(1) is 0x6200 and f(10)
// is 0x6B00.
constexpr std::uint16_t f(int n) { return static_cast<std::uint16_t>((0x61 + n) << 8); }

// Pairs compare with == and print in a failed check, so a whole key list can be checked at once.
Keys as_pairs(const std::vector<KeyEvent>& events) {
    Keys keys;
    for (const KeyEvent& e : events) keys.emplace_back(e.value, e.shift);
    return keys;
}

// Decodes the bytes as one read, then lets the escape delay run out.
Keys decode_all(const std::string& bytes) {
    // A new decoder for each call, so nothing held from one case can reach the next.
    KeyDecoder decoder;
    std::vector<KeyEvent> events;
    decode_keys(decoder, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), events);
    // Without this a closing ESC would stay held and give no key, since more bytes could still
    // make it a sequence.
    decode_keys_timed_out(decoder, events);
    return as_pairs(events);
}

TEST(TerminalKeys, HostBytesGiveThePc98KeyValues) {
    // What becomes of an unfinished sequence depends on what ends it. When the delay runs out, its
    // bytes become keys: "\x1b[" gives ESC and '['. When a control byte breaks it off, the
    // sequence is dropped and the control byte alone counts: "\x1b[1\x01" gives just the key 1. An
    // unknown but complete sequence goes whole, up to its final byte: of "\x1b[99;3Xq" only 'q' is
    // left.
    const struct {
        const char* name;
        // Strings with a NUL inside are built with their length, as the literal would otherwise
        // end there. Literals such as "\x1b" "3" are written in two pieces because a hex escape
        // takes in every hex digit that follows it.
        std::string bytes;
        Keys keys;
    } cases[] = {
        {"NUL (Ctrl-Space, Ctrl-@) is no key", std::string("\0", 1), {}},
        {"NUL between keys", std::string("a\0b", 3), {{'a', false}, {'b', false}}},
        {"Esc alone, once the delay ran out", "\x1b", {{esc, false}}},
        {"ESC then a letter: ESC, then the letter", "\x1bP", {{esc, false}, {'P', false}}},
        {"ESC then lower case", "\x1bw", {{esc, false}, {'w', false}}},
        {"ESC then a digit: the digit with SHIFT",
         "\x1b"
         "3",
         {{'3', true}}},
        {"ESC then 0",
         "\x1b"
         "0",
         {{'0', true}}},
        {"ESC ESC", "\x1b\x1b", {{esc, false}, {esc, false}}},
        {"ESC then Enter", "\x1b\r", {{esc, false}, {enter, false}}},
        {"ESC then a cursor key", "\x1b\x1b[A", {{esc, false}, {up, false}}},
        {"typed fast: WRO ESC PASS",
         "WRO\x1bPASS",
         {{'W', false},
          {'R', false},
          {'O', false},
          {esc, false},
          {'P', false},
          {'A', false},
          {'S', false},
          {'S', false}}},
        {"ESC [ cut off: ESC, then [", "\x1b[", {{esc, false}, {'[', false}}},
        {"Ctrl-H", "\x08", {{backspace, false}}},
        {"DEL byte as backspace", "\x7f", {{backspace, false}}},
        {"Tab", "\t", {{tab, false}}},
        {"Enter CR", "\r", {{enter, false}}},
        {"Enter LF", "\n", {{enter, false}}},
        {"up, normal and application mode", "\x1b[A\x1bOA", {{up, false}, {up, false}}},
        {"down, right, left", "\x1b[B\x1b[C\x1b[D", {{down, false}, {right, false}, {left, false}}},
        {"Ctrl-right: the modifier is ignored", "\x1b[1;5C", {{right, false}}},
        {"F1-F4 application mode",
         "\x1bOP\x1bOQ\x1bOR\x1bOS",
         {{f(1), false}, {f(2), false}, {f(3), false}, {f(4), false}}},
        {"F1 numbered", "\x1b[11~", {{f(1), false}}},
        {"F5-F10",
         "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
         {{f(5), false}, {f(6), false}, {f(7), false}, {f(8), false}, {f(9), false}, {f(10), false}}},
        {"Linux console F1 and F5", "\x1b[[A\x1b[[E", {{f(1), false}, {f(5), false}}},
        {"Insert", "\x1b[2~", {{ins, false}}},
        {"Delete", "\x1b[3~", {{del, false}}},
        {"F12 is HELP", "\x1b[24~", {{help, false}}},
        {"End is HELP, all its forms",
         "\x1b[F\x1bOF\x1b[4~\x1b[8~",
         {{help, false}, {help, false}, {help, false}, {help, false}}},
        {"keypad Enter and digits", "\x1bOM\x1bOp\x1bOy", {{enter, false}, {'0', false}, {'9', false}}},
        {"Home, Page Up, F11 are no keys", "\x1b[H\x1b[1~\x1b[5~\x1b[23~", {}},
        {"an unknown sequence is dropped whole", "\x1b[99;3Xq", {{'q', false}}},
        {"a sequence broken off by a control byte", "\x1b[1\x01", {{1, false}}},
        {"ESC O broken off by ESC", "\x1bO\x1b", {{esc, false}}},
        {"ESC [ [ broken off by Enter", "\x1b[[\r", {{enter, false}}},
        {"UTF-8 text is no key",
         "\xe3\x81\x82"
         "a\xc3\xa9",
         {{'a', false}}},
        {"a stray continuation byte", "\x80z", {{'z', false}}},
        {"letters and digits", "bQ7~ ", {{'b', false}, {'Q', false}, {'7', false}, {'~', false}, {' ', false}}},
    };
    for (const auto& c : cases) EXPECT_EQ(decode_all(c.bytes), c.keys) << c.name;
}

// The control characters not named above give their character codes (Ctrl-C
// is 3, Ctrl-Z 26); none is dropped or queued as 0.
TEST(TerminalKeys, EveryOtherControlCharacterIsItsCharacterCode) {
    for (int c = 1; c < 0x20; ++c) {
        // These five have key values or a meaning of their own: backspace, tab, LF and CR as
        // Enter, and ESC.
        if (c == 8 || c == 9 || c == 10 || c == 13 || c == 27) continue;
        EXPECT_EQ(decode_all(std::string(1, static_cast<char>(c))), (Keys{{static_cast<std::uint16_t>(c), false}}))
            << c;
    }
}

// A sequence split between reads is held until the rest comes; only the
// escape delay makes an ESC of its own.
TEST(TerminalKeys, ASequenceSplitBetweenReadsIsOneKey) {
    // The escape delay never runs out here, so in the "ESC | x" case it is the 'x' that settles
    // the held ESC: both keys come from the second read. A digit in its place gives one key with
    // SHIFT.
    const struct {
        const char* name;
        std::vector<std::string> reads;
        Keys keys;
    } cases[] = {
        {"ESC | [A", {"\x1b", "[A"}, {{up, false}}},
        {"ESC [ 1 | 5 ~", {"\x1b[1", "5~"}, {{f(5), false}}},
        {"ESC | 2", {"\x1b", "2"}, {{'2', true}}},
        {"ESC | x", {"\x1b", "x"}, {{esc, false}, {'x', false}}},
        {"UTF-8 | rest",
         {"\xe3",
          "\x81\x82"
          "c"},
         {{'c', false}}},
    };
    for (const auto& c : cases) {
        KeyDecoder decoder;
        std::vector<KeyEvent> events;
        // One decoder serves all reads of a case, since it carries the held bytes from one read to
        // the next.
        for (const std::string& read : c.reads) {
            EXPECT_TRUE(events.empty() || &read == &c.reads.back()) << c.name << ": a key before the sequence ended";
            decode_keys(decoder, reinterpret_cast<const unsigned char*>(read.data()), read.size(), events);
        }
        // Nothing may stay held once the last read is decoded, or it would join the next key
        // typed.
        EXPECT_EQ(decoder.held_length, 0) << c.name;
        EXPECT_EQ(as_pairs(events), c.keys) << c.name;
    }
}

// A run of parameter bytes longer than any key's sequence is dropped rather
// than held for ever.
TEST(TerminalKeys, AnEndlessSequenceIsDropped) {
    KeyDecoder decoder;
    std::vector<KeyEvent> events;
    // The 100 digits are all parameter bytes, so no final byte ever closes the sequence.
    const std::string bytes = "\x1b[" + std::string(100, '1');
    decode_keys(decoder, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), events);
    EXPECT_EQ(decoder.held_length, 0);
    const std::string after = "k";
    decode_keys(decoder, reinterpret_cast<const unsigned char*>(after.data()), after.size(), events);
    // The only key is the 'k': no '1' past the decoder's limit came out as a digit, and the 'k'
    // was not swallowed as the end of the dropped sequence.
    EXPECT_EQ(as_pairs(events), (Keys{{'k', false}}));
}

}  // namespace
