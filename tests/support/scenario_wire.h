// How a Scenario crosses into the scenario child and its RunResult comes
// back: bytes in a file and through a pipe, between two images of the same
// test binary.
//
// Every struct that crosses has one field list, fields(), which the writer
// and the reader both walk; each field's type is handled by one small set of
// encode and decode overloads. The structured binding in a list names every
// member of its struct, so a member added to the struct and not to its list
// does not compile. The few members that do not cross are named there too and
// left out of the tie, with the reason.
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

auto fields(Of<ScriptStep> auto& s) {
    auto& [kind, value, shift_held, ms, name] = s;
    return std::tie(kind, value, shift_held, ms, name);
}

auto fields(Of<DosDateTime> auto& t) {
    auto& [year, month, day, weekday, hour, minute, second, hundredths] = t;
    return std::tie(year, month, day, weekday, hour, minute, second, hundredths);
}

auto fields(Of<FileFaults> auto& f) {
    // observe points into this process image; the child sets its own from
    // Scenario::trace_file_operations.
    [[maybe_unused]] auto& [fail_at, operations, write_limit, observe] = f;
    return std::tie(fail_at, operations, write_limit);
}

auto fields(Of<Cell> auto& c) {
    auto& [code, attribute, kind] = c;
    return std::tie(code, attribute, kind);
}

auto fields(Of<ScreenShot> auto& s) {
    auto& [rows, cells, cursor_column, cursor_row, cursor_visible, function_key_line_shown, attribute] = s;
    return std::tie(rows, cells, cursor_column, cursor_row, cursor_visible, function_key_line_shown, attribute);
}

auto fields(Of<Usage> auto& u) {
    auto& [open_files, rss_kb, peak_rss_kb, heap_bytes] = u;
    return std::tie(open_files, rss_kb, peak_rss_kb, heap_bytes);
}

auto fields(Of<ProgramEnd> auto& e) {
    auto& [how, status, program, args] = e;
    return std::tie(how, status, program, args);
}

auto fields(Of<Scenario> auto& s) {
    auto& [files, drives, args, program_path, start, script, rows, shift_at_start, run_commands, environment,
           poll_ms, time_budget_ms, output_budget, faults, read_only_drives, trace_file_operations] = s;
    return std::tie(files, drives, args, program_path, start, script, rows, shift_at_start, run_commands,
                    environment, poll_ms, time_budget_ms, output_budget, faults, read_only_drives,
                    trace_file_operations);
}

auto fields(Of<RunResult> auto& r) {
    // crashed and signal say how the child ended, which only the parent
    // sees; root and tree are the parent's, which made the tree.
    [[maybe_unused]] auto& [end, crashed, signal, screen, snapshots, standard_error, host_notes, ran, bells, clicks,
                            elapsed_ms, file_operations, file_trace, usage, usage_at_end, root, tree] = r;
    return std::tie(end, screen, snapshots, standard_error, host_notes, ran, bells, clicks, elapsed_ms,
                    file_operations, file_trace, usage, usage_at_end);
}

template <typename T>
concept Described = requires(T& value) { fields(value); };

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
    std::apply([&](const auto&... field) { (encode(out, field), ...); }, fields(s));
}
template <Described S> void decode(Reader& in, S& s) {
    std::apply([&](auto&... field) { (decode(in, field), ...); }, fields(s));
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
