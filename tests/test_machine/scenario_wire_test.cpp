// The scenario goes to the scenario child and its report comes back as
// bytes: every field, set away from its default, arrives as it was sent.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/scenario_wire.h"

namespace {

using namespace std::string_literals;

// Index paths into the field lists (5.0 = field 0 of field 5) of the fields
// that value leaves at their default, looked into nested structs, also in
// lists and maps. A field added to a list and not set by a sample below
// shows up here.
template <typename T>
void collect_defaults(const T& value, const T& plain, const std::string& at, std::vector<std::string>& found) {
    if constexpr (Described<T>) {
        const auto mine = fields(value);
        const auto theirs = fields(plain);
        const std::string prefix = at.empty() ? "" : at + ".";
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (collect_defaults(std::get<I>(mine), std::get<I>(theirs), prefix + std::to_string(I), found), ...);
        }
        (std::make_index_sequence<std::tuple_size_v<decltype(mine)>>{});
    } else {
        if (value == plain) found.push_back(at);
        if constexpr (requires { typename T::value_type; } && !std::is_same_v<T, std::string>) {
            for (const auto& element : value) {
                if constexpr (requires { element.second; }) {
                    using Element = std::remove_cvref_t<decltype(element.second)>;
                    if constexpr (Described<Element>) collect_defaults(element.second, Element{}, at + "[]", found);
                } else {
                    using Element = std::remove_cvref_t<decltype(element)>;
                    if constexpr (Described<Element>) collect_defaults(element, Element{}, at + "[]", found);
                }
            }
        }
    }
}

template <typename T> std::string fields_at_default(const T& value) {
    std::vector<std::string> found;
    collect_defaults(value, T{}, "", found);
    std::string list;
    for (const std::string& f : found) list += f + " ";
    return list;
}

ScreenShot sample_shot(std::uint16_t code) {
    ScreenShot shot;
    shot.rows = 2;
    shot.cells.assign(2 * screen_columns, Cell{code, 0x45, CellKind::wide_left});
    shot.cursor_column = 79;
    shot.cursor_row = 2;
    shot.cursor_visible = false;
    shot.function_key_line_shown = false;
    shot.attribute = 0x25;
    return shot;
}

Scenario sample_scenario() {
    Scenario s;
    s.files = {{"A:\\VEMRO.DAT", "\x82\xa0\0\r\n"s}, {"C:\\DIR\\F.SYS", "FILES=30\r\n"}};
    s.drives = {'C', 'B'};
    s.args = {"/T", ""};
    s.program_path = "C:\\TOOLS\\VEMRO.EXE";
    s.start = DosDateTime{2001, 2, 28, 3, 23, 59, 58, 99};
    s.script = {ScriptStep{ScriptStep::resize, 31, true, 1500, "grown"}};
    s.rows = 31;
    s.shift_at_start = true;
    s.run_commands = false;
    s.environment = {{"VEMRO_X", "1"}};
    s.poll_ms = 3;
    s.time_budget_ms = 1LL << 40;
    s.output_budget = 12;
    s.faults.fail_at = 4;
    s.faults.operations = 9;
    s.faults.write_limit = 512;
    s.read_only_drives = {'B'};
    s.trace_file_operations = true;
    s.image_write_fail_at = 21;
    return s;
}

ChildReport sample_report() {
    ChildReport r;
    r.end = ProgramEnd{EndKind::exec, -2, "A:\\REBOOT.COM", {"REBOOT", "/W"}};
    r.screen = sample_shot(0x8250);
    r.snapshots = {{"menu", sample_shot('M')}, {"end", sample_shot(0x889F)}};
    r.standard_error = "cannot open\r\n";
    r.host_notes = "note\n";
    r.ran = {"CHKDSK A:", ""};
    r.bells = 1ULL << 40;
    r.clicks = 3;
    r.elapsed_ms = -5;
    r.file_operations = 77;
    r.image_writes = 78;
    r.file_trace = {"read A:\\VEMRO.DAT"};
    r.usage = {{"day one", Usage{5, 2048, 4096, 123456}}};
    r.usage_at_end = Usage{6, 2049, 4097, 123457};
    return r;
}

TEST(ScenarioWire, EveryFieldOfTheScenarioCrosses) {
    const Scenario sent = sample_scenario();
    ASSERT_EQ(fields_at_default(sent), "");
    Scenario back;
    from_bytes(to_bytes(sent), back);
    EXPECT_TRUE(back == sent);
    EXPECT_EQ(back.drives, (std::vector<char>{'C', 'B'}));  // the default's A: is not kept
}

TEST(ScenarioWire, EveryFieldOfTheReportCrossesAndTheParentsOwnStay) {
    const ChildReport sent = sample_report();
    ASSERT_EQ(fields_at_default(sent), "");
    RunResult back;  // as run_scenario reads it: into the result that holds the tree
    back.root = make_temporary_root();
    back.tree = std::make_shared<TemporaryTree>(back.root);
    const RunResult parents = back;
    from_bytes(to_bytes(sent), static_cast<ChildReport&>(back));
    EXPECT_TRUE(static_cast<const ChildReport&>(back) == sent);
    EXPECT_EQ(back.root, parents.root);
    EXPECT_EQ(back.tree, parents.tree);
}

// A child that died while writing, or bytes of another layout, are refused.
TEST(ScenarioWire, ShortOrLongBytesAreRefused) {
    const std::string bytes = to_bytes(sample_report());
    for (std::size_t cut : {std::size_t{0}, std::size_t{7}, bytes.size() / 2, bytes.size() - 1}) {
        ChildReport back;
        EXPECT_THROW(from_bytes(bytes.substr(0, cut), back), std::runtime_error) << cut;
    }
    ChildReport back;
    EXPECT_THROW(from_bytes(bytes + "x", back), std::runtime_error);
}

}  // namespace
