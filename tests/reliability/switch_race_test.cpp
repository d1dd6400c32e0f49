// Two real VEMRO processes switching one drive at the same time: the second
// started 0 to 20 ms after the first, and in some tries the first slowed at
// every rename and link (the test build's delay) so that the second gives up
// waiting for the drive's lock. Whatever the timing, not a byte of the
// user's start-up files is lost, exactly one switch is done, and the loser's
// line is true: either another VEMRO (the winner, by its process number)
// held the drive, or the winner's switch was already pending.
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "binary_in_pty.h"
#include "support/test_machine.h"

namespace fs = std::filesystem;

namespace {

// The start-up files' bytes must differ from what a switch writes, because judge() decides by
// comparing bytes whether a file still belongs to the user.
const std::string user_autoexec = crlf("ECHO USER\nVEMRO\n");
const std::string user_config = crlf("FILES=20\nBUFFERS=10\n");
const std::string earlier_batch = crlf(":======  VEMRO ReStartUp BAT  ======:\nECHO EARLIER\n");

// Seconds on the monotonic clock, so setting the system's time during the test neither stretches
// nor cuts the budget; only differences between two calls mean anything.
double seconds_now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// A file that is missing or can't be opened reads as an empty string. The user's files are not
// empty, so to judge() an absent file never passes for a kept one.
std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Makes a fresh directory whose subdirectory a serves as drive A:, and returns the directory above
// it, or "" when it can't be made. The caller removes it.
std::string make_tree() {
    char pattern[] = "/tmp/vemro-race.XXXXXX";
    if (!mkdtemp(pattern)) return "";
    const std::string a = std::string(pattern) + "/a";
    fs::create_directories(a);
    auto put = [&](const char* name, const std::string& bytes) {
        // The stream is a temporary, closed at the end of this statement, so the bytes are written
        // out before a process is started on the tree.
        std::ofstream(a + "/" + name, std::ios::binary) << bytes;
    };
    put("VEMRO.DAT", crlf("^DEF_START\n/T 0\n^DEF_END\n*Work\nFILES=30\nDEVICE=EMM.SYS\n#\nECHO WORK\n*End of File\n"));
    put("IO.SYS", "system");
    put("AUTOEXEC.BAT", user_autoexec);
    put("CONFIG.SYS", user_config);
    put("AUTO_RUN.BAT", earlier_batch);
    return pattern;
}

// One race and its result. The gap and the slowing are set before the workers start; the rest is
// written by the one worker that takes the try. An empty root afterwards means that the budget ran
// out before it began.
struct Try {
    int gap_ms = 0;
    bool slowed = false;
    std::string root;
    BinaryRun first, second;
    std::string fault;  // empty: every guarantee held
    std::string loser_reason;
};

// What one finished try shows; faults in words.
void judge(Try& t, const std::string& complete_config, const std::string& complete_autoexec) {
    const fs::path a = t.root + "/a";
    const std::string autoexec = read_bytes(a / "AUTOEXEC.BAT"), config = read_bytes(a / "CONFIG.SYS");
    const std::string kept_autoexec = read_bytes(a / "VEMRO_A.TMP"), kept_config = read_bytes(a / "VEMRO_C.TMP");
    // A user's file may be in either of two places: under its live name when nothing was switched,
    // or under its kept name after a switch. It is lost only when neither holds its exact bytes.
    if (autoexec != user_autoexec && kept_autoexec != user_autoexec) t.fault += " the user's AUTOEXEC.BAT is lost;";
    if (config != user_config && kept_config != user_config) t.fault += " the user's CONFIG.SYS is lost;";
    const int switched = (t.first.status == 0) + (t.second.status == 0);
    if (switched != 1) t.fault += " " + std::to_string(switched) + " switches;";
    // Stricter than the two checks above: the live files must equal those of the undisturbed
    // switch, so a mixture of two switches fails even when the user's bytes survive.
    if (autoexec != complete_autoexec || config != complete_config || kept_autoexec != user_autoexec ||
        kept_config != user_config)
        t.fault += " the drive is not the one switch;";
    for (const auto& e : fs::directory_iterator(a)) {
        const std::string n = e.path().filename().string();
        // Working names have two letters after the underscore: VEMRO_NR.TMP has 12 characters and
        // an R at index 7. The kept VEMRO_A.TMP has 11 and is rightly still there after a switch.
        if (n.size() == 12 && n.rfind("VEMRO_", 0) == 0 && n[7] != '.') t.fault += " " + n + " left;";
    }
    // With no winner or two, the roles below have no meaning; the fault is already noted.
    if (switched != 1) return;
    const BinaryRun& winner = t.first.status == 0 ? t.first : t.second;
    const BinaryRun& loser = t.first.status == 0 ? t.second : t.first;
    if (loser.status != 1) t.fault += " the loser ended with " + std::to_string(loser.status) + ";";
    // Built from the winner's real process number, so a line that names some other process counts
    // as a fault.
    const std::string busy = "another VEMRO, process " + std::to_string(winner.pid) + ", is switching drive A:";
    const std::string pending = "an earlier switch is still pending";
    if (loser.output.find("vemro: fatal error 52: ") == std::string::npos) t.fault += " the loser has no fatal line;";
    if (loser.output.find(busy) != std::string::npos)
        t.loser_reason = "another VEMRO";
    else if (loser.output.find(pending) != std::string::npos)
        t.loser_reason = "pending";
    else
        t.fault += " the loser's line names neither the winner nor the pending switch;";
    if (loser.output.find("no start-up file was changed") == std::string::npos)
        t.fault += " the loser does not say it changed nothing;";
}

}  // namespace

TEST(SwitchRace, TwoProcessesOnOneDriveMakeOneSwitchAndLoseNothing) {
    // The variable can only raise the number: unset, not a number or below 100 all give 100. The
    // slowed tries come on top, 112 in all by default.
    const int tries = std::max(100, std::atoi(std::getenv("VEMRO_RACE_TRIES") ? std::getenv("VEMRO_RACE_TRIES") : "0"));
    const int slowed_tries = 12;
    const double budget = std::getenv("VEMRO_RACE_TRIES") ? 3600 : 40;  // seconds

    // The drive after one undisturbed switch.
    const std::string reference = make_tree();
    ASSERT_FALSE(reference.empty());
    const BinaryRun alone = run_binary_in_pty({}, {"VEMRO_DRIVES=A=" + reference + "/a"}, VEMRO_TEST_BUILD_BINARY);
    ASSERT_EQ(alone.status, 0) << alone.output;
    const std::string complete_config = read_bytes(reference + "/a/CONFIG.SYS");
    const std::string complete_autoexec = read_bytes(reference + "/a/AUTOEXEC.BAT");
    fs::remove_all(reference);

    // Sized once, before the threads start: workers keep references into it, which a later growth
    // would invalidate.
    std::vector<Try> list(static_cast<std::size_t>(tries + slowed_tries));
    // A fixed seed gives the same series of gaps on each run, so a failing try can be repeated
    // with the same gap, though not with the same scheduling.
    std::mt19937 random(20261220);
    std::uniform_int_distribution<int> gap(0, 20);
    for (std::size_t i = 0; i < list.size(); ++i) {
        list[i].gap_ms = gap(random);
        // The slowed tries come first, so that a budget that runs out cuts ordinary tries and not
        // the ones the check on slowed_busy needs.
        list[i].slowed = i < static_cast<std::size_t>(slowed_tries);
    }
    const double started = seconds_now();
    std::atomic<std::size_t> next{0};
    std::atomic<int> done{0};
    std::vector<std::thread> workers;
    // hardware_concurrency() may return 0 when it doesn't know; the outer max turns that into 2,
    // while 16 cores are held to 8.
    const unsigned threads = std::max(2u, std::min(8u, std::thread::hardware_concurrency()));
    for (unsigned w = 0; w < threads; ++w)
        workers.emplace_back([&] {
            // The atomic increment hands each index to one worker only, so the tries need no lock.
            for (std::size_t n = next++; n < list.size(); n = next++) {
                // Looked at only between tries: one that has begun is always finished and judged.
                if (seconds_now() - started > budget) return;
                Try& t = list[n];
                t.root = make_tree();
                const std::string drives = "VEMRO_DRIVES=A=" + t.root + "/a";
                std::vector<std::string> first_env{drives};
                if (t.slowed) first_env.push_back("VEMRO_TEST_RENAME_DELAY_MS=300");
                // The run returns only when its process has ended, so the first needs a thread of
                // its own for the second to overlap it.
                std::thread first([&] { t.first = run_binary_in_pty({}, first_env, VEMRO_TEST_BUILD_BINARY); });
                usleep(static_cast<useconds_t>(t.gap_ms) * 1000);
                t.second = run_binary_in_pty({}, {drives}, VEMRO_TEST_BUILD_BINARY);
                // t.first is written by that thread; judging before the join would read it half
                // done.
                first.join();
                judge(t, complete_config, complete_autoexec);
                // A faulty try keeps its tree on disk, and the failure message below prints the
                // path.
                if (t.fault.empty()) fs::remove_all(t.root);
                ++done;
            }
        });
    for (std::thread& w : workers) w.join();

    int busy = 0, pending = 0, slowed_busy = 0, first_won = 0;
    for (const Try& t : list) {
        if (t.root.empty()) continue;
        EXPECT_EQ(t.fault, "") << "gap " << t.gap_ms << " ms" << (t.slowed ? ", first slowed" : "") << ", tree "
                               << t.root << "\nfirst:\n"
                               << t.first.output << "\nsecond:\n"
                               << t.second.output;
        busy += t.loser_reason == "another VEMRO";
        pending += t.loser_reason == "pending";
        slowed_busy += t.slowed && t.loser_reason == "another VEMRO";
        first_won += t.first.status == 0;
    }
    // A slow machine (two cores under the sanitizers) may run out of the
    // budget first; the tries done still count, and must not be too few.
    const bool cut = seconds_now() - started > budget;
    // A full run must finish at least 100 tries, one cut by the budget at least 30.
    EXPECT_GE(done.load(), cut ? 30 : 100) << "too few tries";
    // Without this the test could pass though the path where the second gives up on the lock had
    // never run.
    EXPECT_GT(slowed_busy, 0) << "no slowed try made the second give up waiting";
    std::printf(
        "[ races ] %d tries (%d with the first slowed): the first won %d; the loser found another VEMRO %d, "
        "a pending switch %d\n",
        done.load(), slowed_tries, first_won, busy, pending);
}
