// Every example definition file of the user manual (docs/manual.md, fenced
// blocks with the info string "vemro-dat") is read by the program's own
// readers, as Shift-JIS with CR LF line ends, and gives what its info string
// says: slots=N configurations read, countdown=N and mode=N the option
// values in force, or fatal=N the fatal error it ends with.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bootswitch/fatal_error.h"
#include "control/program_state.h"
#include "deffile/pass_fixture.h"
#include "support/test_machine.h"

namespace {

struct ManualExample {
    int line = 0;                               // of the opening fence in the manual
    std::map<std::string, std::string> expect;  // from the info string: key=value, or key alone
    std::string text;                           // UTF-8, LF
};

std::vector<ManualExample> manual_examples() {
    std::ifstream manual(std::string(VEMRO_SOURCE_DIR) + "/docs/manual.md");
    std::vector<ManualExample> examples;
    std::string line;
    int number = 0;
    ManualExample* open = nullptr;
    while (std::getline(manual, line)) {
        ++number;
        if (open) {
            if (line == "```") open = nullptr;
            else open->text += line + "\n";
        } else if (line.rfind("```vemro-dat", 0) == 0) {
            examples.push_back({number, {}, ""});
            open = &examples.back();
            std::istringstream words(line.substr(12));
            for (std::string word; words >> word;) {
                const std::size_t equals = word.find('=');
                open->expect[word.substr(0, equals)] = equals == std::string::npos ? "" : word.substr(equals + 1);
            }
        }
    }
    EXPECT_EQ(open, nullptr) << "an example block is not closed";
    return examples;
}

// What fatal_error(code) leaves on standard error.
std::string fatal_message(int code) {
    machine.standard_error_record.clear();
    program_end_of([code] { fatal_error(code); });
    return machine.standard_error_record;
}

TEST(ManualExamples, EachReadsAsItsInfoStringSays) {
    const std::vector<ManualExample> examples = manual_examples();
    ASSERT_GE(examples.size(), 4u) << "the manual's examples were not found";
    for (const ManualExample& example : examples) {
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

}  // namespace
