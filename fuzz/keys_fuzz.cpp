// The host key decoder: bytes as a terminal sends them, in reads split at
// the byte 0xFF; an empty read (two 0xFF in a row) is the escape delay
// running out. No key value is 0 (the menu could never read it), nothing
// more than a sequence's start is ever held, a time-out leaves nothing held,
// and an ESC typed after any input always arrives as ESC.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "terminal/terminal_keys.h"

namespace {

void check_keys(const std::vector<KeyEvent>& keys) {
    for (const KeyEvent& key : keys)
        if (key.value == 0) std::abort();
}

void check_held(const KeyDecoder& decoder) {
    if (decoder.held_length < 0 || decoder.held_length > static_cast<int>(sizeof decoder.held)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    KeyDecoder decoder;
    std::vector<KeyEvent> keys;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= size; ++i) {
        if (i < size && data[i] != 0xFF) continue;
        if (i == start) {
            decode_keys_timed_out(decoder, keys);
            if (decoder.held_length != 0) std::abort();
        } else {
            decode_keys(decoder, data + start, i - start, keys);
        }
        check_held(decoder);
        start = i + 1;
    }
    check_keys(keys);

    const unsigned char escape = 0x1B;
    keys.clear();
    decode_keys(decoder, &escape, 1, keys);
    decode_keys_timed_out(decoder, keys);
    check_keys(keys);
    if (keys.empty() || keys.back().value != 27 || keys.back().shift || decoder.held_length != 0) std::abort();
    return 0;
}
