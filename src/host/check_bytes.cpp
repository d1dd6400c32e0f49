// The byte-level traps: text that is not Shift-JIS (UTF-8 above all), LF-only
// line ends, a Ctrl-Z before the end.
#include <cstdio>

#include "common/shift_jis.h"
#include "host/check.h"
#include "host/host_session.h"
#include "platform/text_screen.h"

namespace {

// Length of the UTF-8 sequence at i, or 0 when it is none.
std::size_t utf8_sequence(const std::string& bytes, std::size_t i) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead <= 0xDF ? 2 : 0;
    // A sequence cut off by the end of the bytes counts as none, which also keeps the loop below
    // within the string.
    if (length == 0 || i + length > bytes.size()) return 0;
    for (std::size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return 0;
    return length;
}

// One broken sequence makes the answer false for the whole text. Pure ASCII is false as well,
// since it reads the same in Shift-JIS and needs no conversion.
bool is_utf8_with_non_ascii(const std::string& bytes) {
    bool non_ascii = false;
    for (std::size_t i = 0; i < bytes.size();) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = utf8_sequence(bytes, i);
        if (length == 0) return false;
        non_ascii = true;
        i += length;
    }
    return non_ascii;
}

long line_at(const std::string& bytes, std::size_t offset) {
    long line = 1;
    for (std::size_t i = 0; i < offset; ++i) line += bytes[i] == '\n';
    return line;
}

std::string hex(unsigned char byte) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

}  // namespace

void check_bytes(const std::string& dos_path, const std::string& bytes, CheckReport& report) {
    const std::size_t ctrl_z = bytes.find('\x1a');
    // Without a Ctrl-Z, find gives npos and substr takes everything. The encoding and line-end
    // tests below see only this part.
    const std::string text = bytes.substr(0, ctrl_z);

    if (is_utf8_with_non_ascii(text)) {
        // The scan needs no bound: the test above has proved that a byte of 0x80 or more is there.
        std::size_t first = 0;
        while (static_cast<unsigned char>(text[first]) < 0x80) ++first;
        const std::string host = host_path_of(dos_path.c_str());
        report.warn(dos_path, line_at(text, first),
                    "the file is UTF-8, not Shift-JIS: its Japanese text shows garbled; convert it with "
                    "iconv -f UTF-8 -t CP932 '" +
                        host + "' > VEMRO.SJIS && mv VEMRO.SJIS '" + host + "'");
    } else {
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto byte = static_cast<unsigned char>(text[i]);
            // ASCII and the half-width katakana 0xA1 to 0xDF stand alone as one byte.
            if (byte < 0x80 || (byte >= 0xA1 && byte <= 0xDF)) continue;
            if (is_lead_byte(byte) && i + 1 < text.size() && is_trail_byte(static_cast<unsigned char>(text[i + 1]))) {
                // The trail byte must be passed over with its lead: in 0x82 0xA0 the 0xA0, judged
                // by itself, would be reported.
                ++i;
                continue;
            }
            report.warn(dos_path, line_at(text, i),
                        "byte " + hex(byte) + " is not Shift-JIS text: the file is in another encoding or damaged");
            // Only the first bad byte is reported, as lead and trail bytes may be paired out of
            // step after it.
            break;
        }
    }

    long lf_only = 0, line_ends = 0, first_lf_only = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') continue;
        ++line_ends;
        if (i == 0 || text[i - 1] != '\r') {
            if (lf_only++ == 0) first_lf_only = line_at(text, i);
        }
    }
    if (lf_only > 0)
        report.note(dos_path, lf_only == line_ends ? 0 : first_lf_only,
                    lf_only == line_ends
                        ? "line ends are LF only, not CR LF: VEMRO reads them, MS-DOS tools may not (unix2dos converts)"
                        : std::to_string(lf_only) + " of " + std::to_string(line_ends) +
                              " line ends are LF only, the first here");

    // A Ctrl-Z as the very last byte cuts nothing off and gives no finding. With 100 bytes and the
    // Ctrl-Z at offset 89, 10 bytes are reported.
    if (ctrl_z != std::string::npos && ctrl_z + 1 < bytes.size())
        report.warn(dos_path, line_at(bytes, ctrl_z),
                    "a Ctrl-Z ends the file here: the " + std::to_string(bytes.size() - ctrl_z - 1) +
                        " bytes after it are never read");
}
