// The user manual's examples (docs/manual.md) against the program itself.
// Every fenced block with the info string "vemro-dat" is an example
// definition file: read as Shift-JIS with CR LF line ends, it gives what its
// info string says (slots=N configurations read, countdown=N and mode=N the
// option values in force, or fatal=N the fatal error it ends with). An
// example with switch=X is then chosen by its letter in a whole run, and the
// blocks after it with the info string "text file=PATH" are the files the
// switch must leave, byte for byte ("<ESC>" standing for the escape byte).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "deffile/pass_fixture.h"
#include "frame/fatal_error.h"
#include "state/program_state.h"
#include "support/test_machine.h"

namespace {

struct FencedBlock {
    int line = 0;                               // of the opening fence in the manual
    std::string kind;                           // the info string's first word
    std::map<std::string, std::string> expect;  // the other words: key=value, or key alone
    std::string text;                           // UTF-8, LF
};

std::vector<FencedBlock> manual_blocks() {
    std::ifstream manual(std::string(VEMRO_SOURCE_DIR) + "/docs/manual.md");
    std::vector<FencedBlock> blocks;
    std::string line;
    int number = 0;
    bool open = false;
    while (std::getline(manual, line)) {
        ++number;
        if (open) {
            if (line == "```")
                open = false;
            else
                blocks.back().text += line + "\n";
        } else if (line.rfind("```", 0) == 0) {
            FencedBlock block{number, "", {}, ""};
            std::istringstream words(line.substr(3));
            words >> block.kind;
            for (std::string word; words >> word;) {
                const std::size_t equals = word.find('=');
                block.expect[word.substr(0, equals)] = equals == std::string::npos ? "" : word.substr(equals + 1);
            }
            blocks.push_back(block);
            open = true;
        }
    }
    EXPECT_FALSE(open) << "a fenced block of the manual is not closed";
    return blocks;
}

std::vector<FencedBlock> manual_examples() {
    std::vector<FencedBlock> examples;
    for (const FencedBlock& block : manual_blocks())
        if (block.kind == "vemro-dat") examples.push_back(block);
    return examples;
}

// What fatal_error(code) leaves on standard error.
std::string fatal_message(int code) {
    machine.standard_error_record.clear();
    program_end_of([code] { fatal_error(code); });
    return machine.standard_error_record;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

TEST(ManualExamples, EachReadsAsItsInfoStringSays) {
    const std::vector<FencedBlock> examples = manual_examples();
    ASSERT_GE(examples.size(), 4u) << "the manual's examples were not found";
    for (const FencedBlock& example : examples) {
        SCOPED_TRACE("docs/manual.md:" + std::to_string(example.line));
        ASSERT_TRUE(example.expect.count("slots") || example.expect.count("fatal"))
            << "the info string names neither slots= nor fatal=";
        InProcessMachine m;
        m.write_file("A:\\VEMRO.DAT", crlf(sjis(example.text)));
        // F: no fast-start file, so the file itself is read; N: the count is
        // that of the configurations read.
        const std::vector<std::string> args = {"/F", "/N"};
        if (example.expect.count("fatal")) {
            const int code = std::stoi(example.expect.at("fatal"));
            machine.standard_error_record.clear();
            const ProgramEnd end = program_end_of([&] { run_reader_pass(args); });
            const std::string written = machine.standard_error_record;
            EXPECT_EQ(end.status, 1);
            EXPECT_EQ(utf8(written), utf8(fatal_message(code)));
            continue;
        }
        EXPECT_EQ(run_reader_pass(args), std::stoi(example.expect.at("slots")));
        if (example.expect.count("countdown")) {
            EXPECT_EQ(settings.auto_run_seconds, std::stoi(example.expect.at("countdown")));
        }
        if (example.expect.count("mode")) {
            EXPECT_EQ(settings.free_space_mode, std::stoi(example.expect.at("mode")));
        }
    }
}

TEST(ManualExamples, SwitchWritesTheFilesShown) {
    const std::vector<FencedBlock> blocks = manual_blocks();
    int switches = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].kind != "vemro-dat" || !blocks[i].expect.count("switch")) continue;
        ++switches;
        SCOPED_TRACE("docs/manual.md:" + std::to_string(blocks[i].line));
        // The quick start's drive: both start-up files and IO.SYS on A:.
        Scenario s;
        s.files["A:\\VEMRO.DAT"] = crlf(sjis(blocks[i].text));
        s.files["A:\\CONFIG.SYS"] = crlf("FILES=20\n");
        s.files["A:\\AUTOEXEC.BAT"] = crlf("VEMRO\n");
        s.files["A:\\IO.SYS"] = "system\r\n";
        s.script = {press(blocks[i].expect.at("switch")[0])};
        const RunResult r = run_scenario(s);
        EXPECT_EQ(r.end.how, EndKind::reset) << r.screen.dump();
        int files = 0;
        for (std::size_t j = i + 1; j < blocks.size() && blocks[j].kind != "vemro-dat"; ++j) {
            if (!blocks[j].expect.count("file")) continue;
            ++files;
            const std::string path = blocks[j].expect.at("file");
            EXPECT_EQ(utf8(r.file(path)), replaced(crlf(blocks[j].text), "<ESC>", "\x1b")) << path;
        }
        EXPECT_GE(files, 3) << "the switch example shows no files";
    }
    EXPECT_GE(switches, 1) << "the manual has no switch example";
}

}  // namespace
