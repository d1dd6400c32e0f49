/*
 * Converts test text between UTF-8 and Shift-JIS with iconv, and line ends to CR LF; both
 * directions share one loop that puts '?' for each byte iconv refuses and goes on.
 */
#include "support/text_conversion.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace {

std::string convert(const std::string& in, const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
    std::string out;
    char* src = const_cast<char*>(in.data());
    std::size_t left = in.size();
    char buffer[256];
    // A round fills at most 256 bytes. E2BIG only means that the buffer is full: its bytes are
    // kept and the next round goes on from where src stands.
    while (left > 0) {
        char* dst = buffer;
        std::size_t room = sizeof buffer;
        if (iconv(cd, &src, &left, &dst, &room) == static_cast<std::size_t>(-1) && errno != E2BIG) {
            out.append(buffer, static_cast<std::size_t>(dst - buffer));
            out.push_back('?');  // a byte the other side has no character for
            // iconv leaves src at the refused input, so without this step the loop would never
            // end.
            ++src;
            --left;
            continue;
        }
        out.append(buffer, static_cast<std::size_t>(dst - buffer));
    }
    iconv_close(cd);
    return out;
}

}  // namespace

std::string sjis(const std::string& utf8_text) { return convert(utf8_text, "CP932", "UTF-8"); }
std::string sjis(const char8_t* utf8_text) { return sjis(std::string(reinterpret_cast<const char*>(utf8_text))); }
std::string utf8(const std::string& shift_jis) { return convert(shift_jis, "UTF-8", "CP932"); }
// Expects bare "\n": "a\nb" gives "a\r\nb", but a "\r" already there is kept and a second one
// added.
std::string crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out.push_back('\r');
        out.push_back(c);
    }
    return out;
}
