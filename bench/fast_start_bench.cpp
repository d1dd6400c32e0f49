// The cost of a start's reading: options and definitions, with a current
// fast-start file and without one, for a definition file whose CONFIG and
// AUTOEXEC parts hold 20,000 lines in all and for the same file with empty
// parts. With a current fast-start file both should cost the same.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "deffile/pass_fixture.h"
#include "support/script_player.h"
#include "support/test_machine.h"

namespace {

constexpr int configurations = 26;
constexpr int part_lines_total = 20000;

std::string definition_file(bool with_parts) {
    std::string text = "^DEF_START\n/T 30\n^DEF_END\n^EDIT=VZ $D +$L\n";
    const int per_part = part_lines_total / configurations / 2;
    for (int c = 0; c < configurations; ++c) {
        text += "*Configuration " + std::to_string(c) + "\n";
        if (with_parts)
            for (int i = 0; i < per_part; ++i) text += "DEVICE=A:\\DRIVERS\\DRIVER" + std::to_string(i) + ".SYS /X\n";
        text += "#\n";
        if (with_parts)
            for (int i = 0; i < per_part; ++i) text += "SET VARIABLE" + std::to_string(i) + "=A:\\SOME\\PATH\n";
        text +=
            "$$secret:user\n&" + std::string(1, static_cast<char>('A' + c % 4)) + "\n>>>\nA description line.\n<<<\n";
    }
    return crlf(text + "*End of File\n");
}

// state.range(0): 1 with the CONFIG and AUTOEXEC parts, 0 with empty ones;
// state.range(1): 1 with a current fast-start file, 0 without writing one.
void BM_StartReading(benchmark::State& state) {
    InProcessMachine m;
    script_player.output_budget = std::numeric_limits<std::int64_t>::max();
    paths.mode_definition_path[0] = '\0';
    const bool with_parts = state.range(0) != 0;
    const bool fast_start = state.range(1) != 0;
    m.write_file("A:\\VEMRO.DAT", definition_file(with_parts));
    const std::vector<std::string> args = fast_start ? std::vector<std::string>{} : std::vector<std::string>{"/F"};
    run_reader_pass(args);  // writes the fast-start file when allowed
    for (auto _ : state) benchmark::DoNotOptimize(run_reader_pass(args));
    state.SetLabel(std::string(with_parts ? "20000 part lines" : "empty parts") +
                   (fast_start ? ", fast-start file" : ", definition file"));
}

// The floor for reading the definition file: a bare fgets loop over the same
// bytes on the host, with a 128-byte buffer as the reader has.
void BM_BareFgets(benchmark::State& state) {
    InProcessMachine m;
    const std::string path = m.write_file("A:\\VEMRO.DAT", definition_file(true));
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "r");
        if (file == nullptr) {
            state.SkipWithError("cannot open the definition file");
            return;
        }
        char line[128];
        long lines = 0;
        while (std::fgets(line, sizeof line, file)) ++lines;
        std::fclose(file);
        benchmark::DoNotOptimize(lines);
    }
    state.SetLabel("20000 part lines, bare fgets");
}

BENCHMARK(BM_BareFgets)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartReading)->Args({1, 1})->Args({0, 1})->Args({1, 0})->Args({0, 0})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
