/*
 * Stores a number as eight raw bytes and a text as its length followed by its bytes, so "ab" takes
 * ten. Reading must follow the order of writing, since nothing in the bytes marks a field.
 */
#include "support/scenario_wire.h"

#include <cstring>
#include <stdexcept>

void Writer::number(std::int64_t v) { bytes.append(reinterpret_cast<const char*>(&v), sizeof v); }

void Writer::text(const std::string& s) {
    number(static_cast<std::int64_t>(s.size()));
    bytes += s;
}

std::int64_t Reader::number() {
    std::int64_t v = 0;
    if (at + sizeof v > bytes.size()) throw std::runtime_error("short result from the run");
    std::memcpy(&v, bytes.data() + at, sizeof v);
    at += sizeof v;
    return v;
}

std::string Reader::text() {
    const auto n = static_cast<std::size_t>(number());
    // Subtracting avoids an overflow in at + n; a negative length turns into a huge one and is
    // refused here.
    if (n > bytes.size() - at) throw std::runtime_error("short result from the run");
    std::string s = bytes.substr(at, n);
    at += n;
    return s;
}

void Reader::expect_end() const {
    if (at != bytes.size()) throw std::runtime_error("more bytes than the fields take");
}
