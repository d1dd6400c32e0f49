// The editing password before the editor commands, driven in-process.
#include "access/edit_access.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "access/dialog_probe.h"
#include "common/bounded_text.h"
#include "control/program_defaults.h"
#include "state/program_state.h"

namespace {

// Joins key scripts so a case reads as its attempts in order. The left side is taken by value, so
// a shared script such as wrong stays unchanged when several cases build on it.
std::vector<ScriptStep> operator+(std::vector<ScriptStep> a, const std::vector<ScriptStep>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
std::vector<ScriptStep> line(const std::string& text) { return type_text(text) + std::vector{press(keys::enter)}; }

struct EditRun {
    int result = -1;  // -1: still waiting for a key
    int shakes = 0;
    std::uint64_t bells = 0;
    std::map<std::string, ScreenShot> shots;
};

// Bells are counted as a difference, so one machine can serve several runs. The probe watches row
// 10, the window's top row, and its destructor puts the pump hook back before the next run begins.
EditRun run_check(InProcessMachine& m, int code, const std::vector<ScriptStep>& keys) {
    EditRun run;
    DialogProbe probe(10);
    const std::uint64_t bells_before = machine.screen.bells;
    m.keys(keys);
    try {
        run.result = check_edit_access(code);
    } catch (const ProgramEnd& end) {
        // A dialog still waiting when the keys run out ends as stalled. The result then stays -1,
        // so a case that expects 0 or 1 fails.
        EXPECT_EQ(end.how, EndKind::stalled);
    }
    run.shakes = probe.shakes;
    run.bells = machine.screen.bells - bells_before;
    run.shots = probe.shots;
    return run;
}

TEST(EditAccess, WithoutPasswordGrantedAtOnceShowingNothing) {
    InProcessMachine m;
    reset_to_defaults();
    const ScreenShot before = m.screen();
    for (int code : {995, 996}) {
        // No key is scripted: if the check opened its dialog here, the run would stall with -1
        // instead of returning 0.
        const EditRun run = run_check(m, code, {});
        EXPECT_EQ(run.result, 0);
        EXPECT_EQ(run.bells, 0u);
    }
    const ScreenShot after = m.screen();
    EXPECT_EQ(after.cells, before.cells);
}

TEST(EditAccess, Results) {
    struct Case {
        const char* name;
        int password_mode;
        std::vector<ScriptStep> keys;
        int result;
        int bells;
        int shakes;
    };
    const auto wrong = line("NOPE");
    // Bells and shakes are counted apart: a wrong password gives one of each, a line of blanks
    // only the bell. In the last case two blank lines and two wrong words make 4 bells but 2
    // shakes, and the fifth line is still accepted, as the third attempt.
    const std::vector<Case> cases = {
        {"same letters", 1, line("EDIT"), 0, 0, 0},
        {"case and blanks do not matter", 1, line(" e d I t "), 0, 0, 0},
        {"text after ';' is dropped", 1, line("edit;x"), 0, 0, 0},
        {"ESC refuses, mode 0", 0, {press(keys::escape)}, 1, 0, 0},
        {"ESC refuses, mode 1", 1, {press(keys::escape)}, 1, 0, 0},
        {"ESC refuses, mode 2", 2, {press(keys::escape)}, 1, 0, 0},
        {"ESC after a wrong one refuses", 1, wrong + std::vector{press(keys::escape)}, 1, 1, 1},
        {"right at attempt 3", 1, wrong + wrong + line("EDIT"), 0, 2, 2},
        {"three wrong", 1, wrong + wrong + wrong, 1, 3, 3},
        {"blanks alone use no attempt", 1, line("  ") + wrong + line("  ") + wrong + line("edit"), 0, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InProcessMachine m;
        reset_to_defaults();
        copy_text(settings.edit_password, "EDIT");
        settings.password_mode = static_cast<std::int16_t>(c.password_mode);
        const EditRun run = run_check(m, 996, c.keys);
        EXPECT_EQ(run.result, c.result);
        EXPECT_EQ(run.bells, static_cast<std::uint64_t>(c.bells));
        EXPECT_EQ(run.shakes, c.shakes);
    }
}

TEST(EditAccess, TitlesAndField) {
    struct Case {
        int code;
        int column;
        const char* title;
    };
    for (const Case& c : {Case{995, 31, " ＶＥＭＲＯ環境設定 "}, Case{996, 34, " システム編集 "}}) {
        SCOPED_TRACE(c.code);
        InProcessMachine m;
        reset_to_defaults();
        copy_text(settings.edit_password, "EDIT");
        const EditRun run = run_check(m, c.code, type_text("ed") + snap_when_idle("typing") + line("it"));
        EXPECT_EQ(run.result, 0);
        const ScreenShot& shot = run.shots.at("typing");
        // The length in bytes serves as the width in columns, a double-byte character counting two
        // in both. The first title takes 20 columns from column 31, which leaves 30 free on either
        // side.
        const int width = static_cast<int>(std::string(c.title).size());
        EXPECT_EQ(shot.text(c.column, 10, width), c.title) << shot.dump();
        // Taken after "ed" and before "it": two letters typed, two X shown in their place.
        EXPECT_EQ(shot.text(29, 12, 24), "Password: XX            ");
        EXPECT_TRUE(shot.cursor_visible);
        // Once the check has returned, the window must be gone and the cursor hidden again.
        EXPECT_FALSE(m.screen().cursor_visible);
        for (int row = 1; row <= 25; ++row) EXPECT_EQ(m.screen().row(row), std::string(80, ' ')) << row;
    }
}

TEST(EditAccess, SilentWithoutErrorBell) {
    InProcessMachine m;
    reset_to_defaults();
    copy_text(settings.edit_password, "EDIT");
    settings.error_bell = 0;
    const EditRun run = run_check(m, 995, line(" ") + line("A") + line("B") + line("C"));
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.bells, 0u);
}

}  // namespace
