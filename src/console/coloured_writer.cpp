// The coloured writer and the half-width graphic characters.
#include "common/colours.h"
#include "console/screen_toolkit.h"
#include "platform/console_services.h"

namespace {

// The attribute bits a byte at a position of a colour sequence collects,
// counting the escape as position 0.
std::uint16_t collected_bits(int position, char byte) {
    if (position == 2 && byte == '4') return 0x200;
    if (position == 3 && byte >= '0' && byte <= '7') return console_colours[byte - '0'];
    if (position == 5 && byte == '4') return 0x400;
    if (position == 5 && byte == '5') return 0x100;
    if (position == 5 && byte == '7') return 0x200;
    return 0;
}

}  // namespace

void write_coloured(const char* text) {
    for (const char* p = text; *p; ++p) {
        if (*p == '\n') {
            put_char('\r');
            put_char('\n');
        } else if (*p == 27) {
            std::uint16_t attribute = 0;
            int position = 1;
            for (++p; *p != 'm'; ++p, ++position) {
                if (*p == '\0') return;  // the text ends inside the sequence
                attribute |= collected_bits(position, *p);
            }
            set_text_attribute(attribute == 0 ? normal_attribute : attribute);
        } else {
            put_char(static_cast<unsigned char>(*p));
        }
    }
}

void put_graphic(unsigned char code) {
    put_char(0x86);
    put_char(code);
}
