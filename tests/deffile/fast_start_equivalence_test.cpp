// Property: the state read through the fast-start file equals the state
// read from the definition file it was copied from, for generated files; and
// the section that a switch writes for slot i, with the list read either way,
// is the stretch from the i-th header the reader counted to the next.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bootswitch/startup_files.h"
#include "common/bounded_text.h"
#include "deffile/fast_start.h"
#include "deffile/pass_fixture.h"
#include "state/program_state.h"
#include "support/test_machine.h"

namespace {

constexpr DosDateTime stamp_time{.year = 1995, .month = 3, .day = 17, .hour = 21, .minute = 40, .second = 10};

// A generated definition file, with the line numbers its headers must get.
struct GeneratedFile {
    std::string text;                        // "\n" line ends
    std::string option_part;                 // the lines up to the configuration section
    std::vector<std::int32_t> header_lines;  // of the configurations A, B, ... as read
    std::int32_t end_line = 0;               // of the last "*End of File"
    // Of the configurations A, B, ...: where each starts in text (its header
    // line) and where the next header starts.
    std::vector<std::size_t> section_starts, section_ends;
};

struct Generator {
    std::mt19937 random;
    GeneratedFile file;
    std::int32_t count = 0;  // lines the reader counts so far
    int headers = 0;
    bool has_option_block = false;

    explicit Generator(unsigned seed) : random(seed) {}

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
    bool chance(int percent) { return pick(100) < percent; }
    std::string letters(int length) {
        std::string text;
        for (int i = 0; i < length; ++i) text += static_cast<char>(pick(3) == 0 ? 'a' + pick(26) : 'A' + pick(26));
        return text;
    }
    // Adds a line; a line of n characters reads as n / piece + 1 pieces.
    void line(const std::string& text, std::size_t piece = 127) {
        file.text += text + "\n";
        count += static_cast<std::int32_t>(text.size() / piece) + 1;
    }
    void content() {
        static const char* const samples[] = {"FILES=30",
                                              "#",
                                              "DEVICE=A:\\HIMEM.SYS",
                                              "PROMPT $P$G",
                                              "@LOAD=X.SYS",
                                              "PATH A:\\;B:\\",
                                              "^L=777",
                                              "^DEF_END",
                                              "<<<",
                                              ""};
        if (chance(15))
            line(letters(128 + pick(200)));  // a long line in pieces that start with letters
        else
            line(samples[pick(10)]);
    }
    void block() {
        line(chance(20) ? ">>> title" : ">>>");
        for (int i = pick(6); i > 0; --i) {
            const int kind = pick(10);
            if (kind == 0)
                line("; block comment", 79);
            else if (kind == 1)
                line(letters(80 + pick(150)), 79);
            else if (kind == 2 && has_option_block)
                line(chance(50) ? "^DEF_START" : "^DEF_FILE=X.DAT", 79);
            else if (kind == 3)
                line("*not a header " + letters(pick(9)), 79);
            else
                line(letters(1 + pick(60)), 79);
        }
        line(chance(20) ? "<<< end" : "<<<", 79);
    }
    void program_wide() {
        switch (pick(4)) {
            case 0: line("^EDIT=VZ $D +$L " + letters(pick(8))); break;
            case 1: line("^RB=" + letters(pick(12))); break;
            case 2: {
                std::string label = letters(pick(10));
                line(chance(20) ? "^FUNC=\"" + label : "^FUNC=\"" + label + "\" " + letters(pick(12)));
                break;
            }
            default: line("; comment " + letters(pick(20))); break;
        }
    }
    void protection() {
        static const char* const forms[] = {"$", "$$", "$pw", "$$pw", "$pw:", "$$:user"};
        const int form = pick(8);
        if (form < 6)
            line(forms[form]);
        else
            line((form == 6 ? "$" : "$$") + letters(pick(25)) + ":" + letters(pick(25)));
    }
    // Ends the stretch of the configuration read last at the header that
    // starts here.
    void end_section() {
        if (file.section_ends.size() < file.section_starts.size()) file.section_ends.push_back(file.text.size());
    }
    void configuration() {
        end_section();
        if (headers < slot_total) file.section_starts.push_back(file.text.size());
        const int before = count + 1;
        std::string name = chance(10) ? "" : letters(pick(20));
        if (chance(5)) name = letters(127 + pick(40));
        line("*" + name);
        if (headers < slot_total) file.header_lines.push_back(before);
        ++headers;
        for (int i = pick(9); i > 0; --i) {
            switch (pick(9)) {
                case 0: protection(); break;
                case 1:
                    line("&" + std::string(1, static_cast<char>(chance(30) ? 'a' + pick(4) : 'A' + pick(4))));
                    break;
                case 2: line("@RUN=" + letters(pick(30))); break;
                case 3: block(); break;
                case 4: program_wide(); break;
                case 5: line("^L=" + std::to_string(pick(500))); break;
                default: content(); break;
            }
        }
    }
    GeneratedFile generate() {
        const int structure = pick(100);  // below 70 an option block, below 76 a redirection
        // Banners among the free lines are headers only when no option
        // block or redirection follows.
        for (int i = pick(3); i > 0; --i) {
            if (structure < 76 && chance(40))
                line(chance(50) ? "**** boot menu ****" : "*");
            else
                content();
        }
        if (structure < 70) {
            has_option_block = true;
            if (chance(30)) line("*banner right before the block");
            line("^DEF_START");
            static const char* const options[] = {"/T 20", "/M 2", "/N OFF",           "; option comment",
                                                  "/S 1",  "/C 5", "**** options ****"};
            for (int i = pick(4); i > 0; --i) line(options[pick(7)]);
            line("^DEF_END");
        } else if (structure < 76) {
            line("^DEF_FILE=NOWHERE.DAT");
        }
        // Without a block or a redirection the free lines belong to the
        // section, and the option part holds nothing.
        const bool section_follows = has_option_block || file.text.find("^DEF_FILE=") != std::string::npos;
        if (section_follows) file.option_part = file.text;

        for (int i = pick(2); i > 0; --i) program_wide();
        const int configurations = pick(10) == 0 ? 26 + pick(5) : pick(27);
        for (int i = 0; i < configurations; ++i) configuration();
        end_section();
        file.end_line = count + 1;
        line("*End of File");
        for (int i = pick(3); i > 0; --i) {
            switch (pick(5)) {
                case 0: configuration(); break;  // a configuration after the end still counts
                case 1:
                case 2: program_wide(); break;
                default: content(); break;
            }
        }
        end_section();
        if (chance(15)) file.text.pop_back();  // no line end on the last line
        for (std::size_t& end : file.section_ends) end = std::min(end, file.text.size());
        return file;
    }
};

// What the reader leaves behind, for comparison.
struct ReadState {
    std::vector<SystemEntry> entries;
    std::vector<std::string> labels;
    std::string edit_template, pre_restart_command, function_command;
    std::vector<Cell> screen;
    std::int16_t slot_count = 0;
};

ReadState read_state(std::int16_t slot_count, const ScreenShot& screen) {
    ReadState state;
    state.slot_count = slot_count;
    state.entries.assign(std::begin(systems.entries), std::end(systems.entries));
    for (const auto& label : systems.key_labels) state.labels.emplace_back(label);
    state.edit_template = systems.edit_template;
    state.pre_restart_command = systems.pre_restart_command;
    state.function_command = systems.function_command;
    state.screen = screen.cells;
    return state;
}

void expect_same(const ReadState& a, const ReadState& b) {
    EXPECT_EQ(a.slot_count, b.slot_count);
    for (int slot = 0; slot < slot_total; ++slot) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        const SystemEntry& x = a.entries[slot];
        const SystemEntry& y = b.entries[slot];
        EXPECT_EQ(x.line_number, y.line_number);
        EXPECT_STREQ(x.description, y.description);
        EXPECT_EQ(x.boot_drive, y.boot_drive);
        EXPECT_STREQ(x.password, y.password);
        EXPECT_STREQ(x.default_user, y.default_user);
        EXPECT_STREQ(x.run_command, y.run_command);
        EXPECT_EQ(x.access_kind, y.access_kind);
        EXPECT_EQ(x.selectable, y.selectable);
    }
    EXPECT_EQ(a.labels, b.labels);
    EXPECT_EQ(a.edit_template, b.edit_template);
    EXPECT_EQ(a.pre_restart_command, b.pre_restart_command);
    EXPECT_EQ(a.function_command, b.function_command);
    EXPECT_TRUE(a.screen == b.screen) << "the screens differ";
}

// What a switch of the slot wrote: CONFIG.SYS and the restart batch.
struct Written {
    std::string config, batch;
    bool operator==(const Written&) const = default;
};

Written switch_slot(InProcessMachine& m, int slot) {
    for (const char* name : {"CONFIG.SYS", "AUTOEXEC.BAT", "AUTO_RUN.BAT", "VEMRO_A.TMP", "VEMRO_C.TMP"})
        ::unlink((m.root + "/a/" + name).c_str());
    systems.entries[slot].boot_drive = 0;
    copy_text(run_state.boot_drive_text, "A:");
    try {
        write_startup_files(slot);
    } catch (const ProgramEnd& end) {
        ADD_FAILURE() << "the switch of slot " << slot << " ended the program: " << machine.standard_error_record;
    }
    return {m.read_file("A:\\CONFIG.SYS"), m.read_file("A:\\AUTO_RUN.BAT")};
}

// A configuration's slot against a file that holds only its stretch, behind
// a redirection line so that nothing in it reads as an option block. The
// first and the last configuration, and about four between them.
void expect_sections_written(InProcessMachine& m, const GeneratedFile& file, bool listing) {
    if (listing) settings.file_flags |= list_config;
    char definitions[sizeof paths.definition_path];
    copy_text(definitions, paths.definition_path);
    const std::size_t total = file.section_starts.size();
    const std::size_t step = total > 6 ? total / 5 : 1;
    std::vector<std::size_t> slots;
    for (std::size_t slot = 0; slot < total; slot += step) slots.push_back(slot);
    if (total > 0 && slots.back() != total - 1) slots.push_back(total - 1);
    for (const std::size_t slot : slots) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        copy_text(paths.definition_path, definitions);
        const Written chosen = switch_slot(m, static_cast<int>(slot));
        const std::size_t start = file.section_starts[slot];
        m.write_file("A:\\ONE.DAT", crlf("^DEF_FILE=X\n" + file.text.substr(start, file.section_ends[slot] - start)));
        copy_text(paths.definition_path, "A:\\ONE.DAT");
        const Written alone = switch_slot(m, 0);
        EXPECT_TRUE(chosen == alone) << "CONFIG.SYS:\n"
                                     << chosen.config << "\nwanted:\n"
                                     << alone.config << "\nAUTO_RUN.BAT:\n"
                                     << chosen.batch << "\nwanted:\n"
                                     << alone.batch;
        if (::testing::Test::HasFailure()) break;
    }
    copy_text(paths.definition_path, definitions);
}

TEST(FastStartEquivalence, GeneratedFilesReadAlikeBothWays) {
    // The clock two minutes after the definition file's stamp: a fast-start
    // file takes its exact time only when it is older than two seconds.
    InProcessMachine m{25, DosDateTime{1992, 12, 5, 6, 8, 10, 0, 0}};
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const GeneratedFile file = Generator(seed).generate();
        const std::string host = m.write_file("A:\\VEMRO.DAT", crlf(file.text));
        set_last_write(host, stamp_time);
        ::unlink((m.root + "/a/VEMRO.FST").c_str());

        screen_clear(machine.screen);
        const std::int16_t direct_count = run_reader_pass();
        const ReadState direct = read_state(direct_count, m.screen());
        for (std::size_t i = 0; i < file.header_lines.size(); ++i)
            EXPECT_EQ(direct.entries[i].line_number, file.header_lines[i]) << "configuration " << i;
        for (std::size_t slot = file.header_lines.size(); slot < slot_total; ++slot)
            EXPECT_EQ(direct.entries[slot].line_number, file.end_line) << "free slot " << slot;

        // Leave only the option part in the definition file, under the same
        // stamp: whatever else the next pass shows comes from the copy.
        set_last_write(m.write_file("A:\\VEMRO.DAT", crlf(file.option_part)), stamp_time);
        DosDirEntry stamp;
        ASSERT_TRUE(dos_find_file("A:\\VEMRO.DAT", &stamp));
        ASSERT_TRUE(fast_start_current("A:\\VEMRO.FST", stamp));
        screen_clear(machine.screen);
        const std::int16_t cached_count = run_reader_pass();
        expect_same(direct, read_state(cached_count, m.screen()));

        // The whole definition file again, under the same stamp: the list
        // comes from the fast-start file, the switch reads the definition file.
        set_last_write(m.write_file("A:\\VEMRO.DAT", crlf(file.text)), stamp_time);
        screen_clear(machine.screen);
        const std::int16_t again_count = run_reader_pass();
        expect_same(direct, read_state(again_count, m.screen()));
        m.write_file("A:\\X.SYS", crlf("DEVICE=X.SYS\n"));
        expect_sections_written(m, file, seed % 4 == 0);
        if (HasFailure()) break;
    }
}

}  // namespace
