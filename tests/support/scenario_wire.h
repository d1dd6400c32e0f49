// How a Scenario crosses into the scenario child and its ChildReport comes
// back: bytes in a file and through a pipe, between two images of the same
// test binary.
//
// Every struct that crosses has one field list, fields(), which the writer
// and the reader both walk; each field's type is handled by one small set of
// encode and decode overloads. A list is checked against its struct's number
// of members, so a member added to the struct and not to its list does not
// compile; the one member that cannot cross (FileFaults::observe) is counted
// in left_out, and its list says why.
#pragma once

#include <concepts>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "support/scenario.h"

// S is T or const T: one list serves the writer and the reader.
template <typename S, typename T>
concept Of = std::same_as<std::remove_const_t<S>, T>;

auto fields(Of<ScriptStep> auto& s) { return std::tie(s.kind, s.value, s.shift_held, s.ms, s.name); }

auto fields(Of<DosDateTime> auto& t) {
    return std::tie(t.year, t.month, t.day, t.weekday, t.hour, t.minute, t.second, t.hundredths);
}

// Not observe: it points into this process image; the child sets its own
// from Scenario::trace_file_operations.
auto fields(Of<FileFaults> auto& f) { return std::tie(f.fail_at, f.operations, f.write_limit); }

auto fields(Of<Cell> auto& c) { return std::tie(c.code, c.attribute, c.kind); }

auto fields(Of<ScreenShot> auto& s) {
    return std::tie(s.rows, s.cells, s.cursor_column, s.cursor_row, s.cursor_visible, s.function_key_line_shown,
                    s.attribute);
}

auto fields(Of<Usage> auto& u) { return std::tie(u.open_files, u.rss_kb, u.peak_rss_kb, u.heap_bytes); }

auto fields(Of<ProgramEnd> auto& e) { return std::tie(e.how, e.status, e.program, e.args); }

auto fields(Of<Scenario> auto& s) {
    return std::tie(s.files, s.drives, s.args, s.program_path, s.start, s.script, s.rows, s.shift_at_start,
                    s.run_commands, s.environment, s.poll_ms, s.time_budget_ms, s.output_budget, s.faults,
                    s.read_only_drives, s.trace_file_operations, s.image_write_fail_at);
}

auto fields(Of<ChildReport> auto& r) {
    return std::tie(r.end, r.screen, r.snapshots, r.standard_error, r.host_notes, r.ran, r.bells, r.clicks,
                    r.elapsed_ms, r.file_operations, r.image_writes, r.file_trace, r.usage, r.usage_at_end);
}

// Members a list leaves out on purpose, with the reason beside the list.
template <typename S> inline constexpr std::size_t left_out = 0;
template <> inline constexpr std::size_t left_out<FileFaults> = 1;

// The number of members of an aggregate: the most initializers it takes.
struct AnyMember {
    template <typename T> operator T() const;
};
template <typename S, typename... Taken> consteval std::size_t member_count() {
    if constexpr (requires { S{Taken{}..., AnyMember{}}; })
        return member_count<S, Taken..., AnyMember>();
    else
        return sizeof...(Taken);
}

template <typename T>
concept Described = requires(T& value) {
    fields(value);
};

// The list of a struct, checked to name every member it does not leave out.
template <Described S> auto checked_fields(S& s) {
    using Plain = std::remove_const_t<S>;
    static_assert(std::tuple_size_v<decltype(fields(s))> + left_out<Plain> == member_count<Plain>(),
                  "a member of this struct is missing from its fields()");
    return fields(s);
}

template <typename T>
concept Whole = std::is_integral_v<T> || std::is_enum_v<T>;

struct Writer {
    std::string bytes;
    void number(std::int64_t v);
    void text(const std::string& s);
};

// Throws std::runtime_error when the bytes end before a value does.
struct Reader {
    const std::string& bytes;
    std::size_t at = 0;
    std::int64_t number();
    std::string text();
    void expect_end() const;  // throws when bytes are left over
};

// ---- the overload set: one encode and one decode per kind of field ----

template <Whole T> void encode(Writer& out, T v) { out.number(static_cast<std::int64_t>(v)); }
template <Whole T> void decode(Reader& in, T& v) { v = static_cast<T>(in.number()); }

inline void encode(Writer& out, const std::string& s) { out.text(s); }
inline void decode(Reader& in, std::string& s) { s = in.text(); }

template <typename T> void encode(Writer& out, const std::vector<T>& items) {
    out.number(static_cast<std::int64_t>(items.size()));
    for (const T& item : items) encode(out, item);
}
template <typename T> void decode(Reader& in, std::vector<T>& items) {
    items.clear();
    for (std::int64_t n = in.number(); n > 0; --n) decode(in, items.emplace_back());
}

template <typename K, typename V> void encode(Writer& out, const std::map<K, V>& items) {
    out.number(static_cast<std::int64_t>(items.size()));
    for (const auto& [key, value] : items) {
        encode(out, key);
        encode(out, value);
    }
}
template <typename K, typename V> void decode(Reader& in, std::map<K, V>& items) {
    items.clear();
    for (std::int64_t n = in.number(); n > 0; --n) {
        K key{};
        decode(in, key);
        decode(in, items[key]);
    }
}

template <Described S> void encode(Writer& out, const S& s) {
    std::apply([&](const auto&... field) { (encode(out, field), ...); }, checked_fields(s));
}
template <Described S> void decode(Reader& in, S& s) {
    std::apply([&](auto&... field) { (decode(in, field), ...); }, checked_fields(s));
}

template <typename T> std::string to_bytes(const T& value) {
    Writer out;
    encode(out, value);
    return out.bytes;
}

// Throws std::runtime_error when the bytes are short or longer than value.
template <typename T> void from_bytes(const std::string& bytes, T& value) {
    Reader in{bytes};
    decode(in, value);
    in.expect_end();
}

// Equal field by field through the same lists: what a round trip is checked
// with.
template <Described S> bool operator==(const S& a, const S& b) { return fields(a) == fields(b); }
