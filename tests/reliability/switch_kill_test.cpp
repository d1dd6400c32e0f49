// The real binary killed (SIGKILL) in the middle of a switch, at hundreds of
// moments: just before its n-th file operation, for every operation of the
// last steps and for random ones over the whole switch, and while it undoes
// a switch whose late step failed. After every kill no
// live start-up file is partly written; a dosbox boot of killed trees, chosen
// to cover every state seen, runs the user's AUTOEXEC.BAT or the chosen
// configuration; --restore afterwards leaves the user's files in place and no
// file of a switch; and the next run of VEMRO switches normally and leaves no
// temporary behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "binary_in_pty.h"
#include "bootswitch/dosbox_boot.h"
#include "kill_definitions.h"
#include "support/test_machine.h"

namespace fs = std::filesystem;
using namespace kill_definitions;

namespace {

const std::string user_autoexec = crlf("ECHO USER > USERRAN.TXT\nA:\\VEMRO.EXE\n");
const std::string user_config = crlf("FILES=20\nDEVICE=A:\\HIMEM.SYS\n");

struct Tree {
    const char* name;
    char boot_drive;
    std::string boot_dir;   // below the tree's root
    std::string batch_dir;  // where the restart batch stands
    bool had_config;
    bool no_links;
    std::vector<std::string> args;
    std::map<std::string, std::string> files;  // path below the root, bytes
};

std::vector<Tree> trees() {
    const std::map<std::string, std::string> parts = {
        {"a/PARTS/BIG.SYS", crlf(numbered_lines("DEVICE=A:\\BIG\\B%04d.SYS\n", 500))},
        {"a/PARTS/MORE.BAT", crlf(numbered_lines("REM more %d\n", 200))},
        {"a/IO.SYS", "system"},
    };
    std::vector<Tree> list;
    {
        Tree t{"the current drive", 'A', "a", "a", true, false, {"/F", "/O"}, parts};
        t.files["a/VEMRO.DAT"] = definitions("&A\n");
        t.files["a/AUTOEXEC.BAT"] = user_autoexec;
        t.files["a/CONFIG.SYS"] = user_config;
        t.files["a/AUTO_RUN.BAT"] = earlier_batch;
        list.push_back(t);
    }
    {
        Tree t{"another drive", 'B', "b", "b", true, false, {"/F"}, parts};
        t.files["a/VEMRO.DAT"] = definitions("&B\n");
        t.files["b/IO.SYS"] = "system";
        t.files["b/AUTOEXEC.BAT"] = user_autoexec;
        t.files["b/CONFIG.SYS"] = user_config;
        list.push_back(t);
    }
    {
        Tree t{"a data directory, no CONFIG.SYS", 'A', "a", "a/VEMRO", false, false, {"/F", "/D=A:\\VEMRO\\"}, parts};
        t.files["a/VEMRO.DAT"] = definitions("");
        t.files["a/VEMRO/VEMRO.DAT"] = definitions("");
        t.files["a/VEMRO/AUTO_RUN.BAT"] = earlier_batch;
        t.files["a/AUTOEXEC.BAT"] = user_autoexec;
        list.push_back(t);
    }
    {
        Tree t = list[0];
        t.name = "the current drive without hard links";
        t.no_links = true;
        list.push_back(t);
    }
    return list;
}

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool present(const fs::path& path) { return fs::is_regular_file(path); }

// A file dosbox made, in whatever case it gave the name.
bool present_any_case(const fs::path& dir, const std::string& name) {
    std::error_code ignored;
    for (const auto& e : fs::directory_iterator(dir, ignored)) {
        std::string n = e.path().filename().string();
        std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::toupper(c); });
        if (n == name) return true;
    }
    return false;
}

// Temporaries of a switch: VEMRO_ and two characters.
std::vector<std::string> temporaries(const fs::path& dir) {
    std::vector<std::string> found;
    std::error_code ignored;
    for (const auto& e : fs::directory_iterator(dir, ignored)) {
        const std::string n = e.path().filename().string();
        if (n.size() == 12 && n.rfind("VEMRO_", 0) == 0 && n.substr(8) == ".TMP") found.push_back(n);
    }
    return found;
}

struct Job {
    const Tree* tree;
    long kill_at;
    std::string root;
};

std::string make_root(const Tree& tree) {
    char pattern[] = "/tmp/vemro-kill.XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) return "";
    const std::string root = made;
    fs::create_directories(root + "/a");
    fs::create_directories(root + "/b");
    for (const auto& [path, bytes] : tree.files) {
        fs::create_directories(fs::path(root + "/" + path).parent_path());
        std::ofstream(root + "/" + path, std::ios::binary) << bytes;
    }
    return root;
}

BinaryRun run_switch(const Tree& tree, const std::string& root, long kill_at, long fail_at = 0) {
    std::vector<std::string> env{"VEMRO_DRIVES=A=" + root + "/a,B=" + root + "/b"};
    if (kill_at > 0) env.push_back("VEMRO_TEST_KILL_AT=" + std::to_string(kill_at));
    if (fail_at > 0) env.push_back("VEMRO_TEST_FAIL_AT=" + std::to_string(fail_at));
    if (tree.no_links) env.push_back("VEMRO_TEST_NO_LINKS=1");
    return run_binary_in_pty(tree.args, env, VEMRO_TEST_BUILD_BINARY);
}

// Runs jobs on every core (at most 16), each index once.
void on_all_cores(std::size_t count, const std::function<void(std::size_t)>& work) {
    const unsigned cores = std::max(1u, std::min(16u, std::thread::hardware_concurrency()));
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < cores; ++i)
        workers.emplace_back([&] {
            for (std::size_t n = next++; n < count; n = next++) work(n);
        });
    for (std::thread& w : workers) w.join();
}

struct Complete {
    long operations = 0;  // file operations of an undisturbed run
    std::string autoexec, config, batch;
};

// The files of an undisturbed switch, and its number of file operations:
// the smallest kill point that is never reached.
Complete complete_switch(const Tree& tree) {
    Complete c;
    const std::string root = make_root(tree);
    const BinaryRun run = run_switch(tree, root, 0);
    EXPECT_EQ(run.status, 0) << tree.name << "\n" << run.output;
    c.autoexec = read_bytes(root + "/" + tree.boot_dir + "/AUTOEXEC.BAT");
    c.config = read_bytes(root + "/" + tree.boot_dir + "/CONFIG.SYS");
    c.batch = read_bytes(root + "/" + tree.batch_dir + "/AUTO_RUN.BAT");
    fs::remove_all(root);
    long low = 1, high = 1 << 20;  // killed at low; not at high
    while (high - low > 1) {
        const long middle = (low + high) / 2;
        const std::string r = make_root(tree);
        (run_switch(tree, r, middle).killed ? low : high) = middle;
        fs::remove_all(r);
    }
    c.operations = low;
    return c;
}

// The state a kill left, in words; "partly written" or "wrong" in it is a fault.
std::string drive_state(const Tree& tree, const Complete& complete, const std::string& root) {
    const fs::path boot = root + "/" + tree.boot_dir, batch_dir = root + "/" + tree.batch_dir;
    auto which = [](const fs::path& p, const std::string& before, const std::string& after, const char* old_name) {
        if (!present(p)) return std::string("absent");
        const std::string bytes = read_bytes(p);
        if (bytes == after) return std::string("new");
        if (bytes == before) return std::string(old_name);
        return std::string("partly written");
    };
    std::string state =
        "AUTOEXEC.BAT " + which(boot / "AUTOEXEC.BAT", user_autoexec, complete.autoexec, "user's") + ", CONFIG.SYS " +
        which(boot / "CONFIG.SYS", tree.had_config ? user_config : "-", complete.config, "user's") +
        ", restart batch " + which(batch_dir / "AUTO_RUN.BAT", earlier_batch, complete.batch, "earlier");
    if (present(boot / "VEMRO_A.TMP"))
        state += read_bytes(boot / "VEMRO_A.TMP") == user_autoexec ? ", VEMRO_A.TMP" : ", VEMRO_A.TMP wrong";
    if (present(boot / "VEMRO_C.TMP"))
        state += read_bytes(boot / "VEMRO_C.TMP") == user_config ? ", VEMRO_C.TMP" : ", VEMRO_C.TMP wrong";
    std::vector<std::string> left = temporaries(boot);
    if (batch_dir != boot)
        for (const std::string& t : temporaries(batch_dir)) left.push_back(t);
    std::sort(left.begin(), left.end());
    for (const std::string& t : left) state += ", " + t;
    return state;
}

struct Killed {
    const Tree* tree;
    const Complete* complete;
    long kill_at;
    long fail_at;  // 0, or an operation that fails first: the kill comes while the switch is undone
    std::string root;
    BinaryRun run;
    std::string state;
};

// The boot of a killed tree, then the next run of VEMRO; failures in words.
std::string boot_and_run_again(const Killed& k) {
    const Tree& tree = *k.tree;
    const fs::path boot = k.root + "/" + tree.boot_dir, batch_dir = k.root + "/" + tree.batch_dir;
    const bool handed_over = k.state.find("AUTOEXEC.BAT new") != std::string::npos;
    if (!boot_in_dosbox(k.root, tree.boot_drive)) return "dosbox could not be run";
    std::string faults;
    if (handed_over) {
        if (!present_any_case(boot, "CHOSEN.TXT")) faults += " the chosen configuration did not run;";
        if (read_bytes(boot / "AUTOEXEC.BAT") != user_autoexec) faults += " AUTOEXEC.BAT not back;";
        if (tree.had_config ? read_bytes(boot / "CONFIG.SYS") != user_config : present(boot / "CONFIG.SYS"))
            faults += " CONFIG.SYS not back;";
        if (present(boot / "VEMRO_A.TMP") || present(boot / "VEMRO_C.TMP")) faults += " a .TMP file stayed;";
    } else {
        if (!present_any_case(boot, "USERRAN.TXT")) faults += " the user's AUTOEXEC.BAT did not run;";
        if (present_any_case(boot, "CHOSEN.TXT")) faults += " the configuration ran;";
    }
    // After the boot, --restore (what a user runs) leaves the drive normal:
    // the user's files in place, no file of a switch left, nothing refused.
    std::vector<std::string> restore_args{"--restore"};
    for (const std::string& a : tree.args)
        if (a.rfind("/D=", 0) == 0) restore_args.push_back(a);
    const BinaryRun restore =
        run_binary_in_pty(restore_args, {"VEMRO_DRIVES=A=" + k.root + "/a,B=" + k.root + "/b"}, VEMRO_BINARY);
    if (restore.output.find("vemro: ") != std::string::npos || (restore.status != 0 && restore.status != 1))
        faults += " --restore after the boot refused or failed (" + restore.output + ");";
    if (read_bytes(boot / "AUTOEXEC.BAT") != user_autoexec) faults += " AUTOEXEC.BAT not the user's after --restore;";
    if (tree.had_config ? read_bytes(boot / "CONFIG.SYS") != user_config : present(boot / "CONFIG.SYS"))
        faults += " CONFIG.SYS not the user's after --restore;";
    if (present(boot / "VEMRO_A.TMP") || present(boot / "VEMRO_C.TMP") || !temporaries(boot).empty() ||
        !temporaries(batch_dir).empty())
        faults += " a file of the switch stayed after --restore;";
    const BinaryRun again = run_switch(tree, k.root, 0);
    if (again.status != 0)
        faults += " the next run ended with " + std::to_string(again.status) + " (" +
                  again.output.substr(again.output.size() - std::min<std::size_t>(again.output.size(), 200)) + ");";
    const Complete& c = *k.complete;
    if (read_bytes(boot / "AUTOEXEC.BAT") != c.autoexec || read_bytes(boot / "CONFIG.SYS") != c.config ||
        read_bytes(batch_dir / "AUTO_RUN.BAT") != c.batch)
        faults += " the next switch wrote other files;";
    if (read_bytes(boot / "VEMRO_A.TMP") != user_autoexec ||
        (tree.had_config && read_bytes(boot / "VEMRO_C.TMP") != user_config))
        faults += " the next switch did not keep the user's files;";
    if (!temporaries(boot).empty() || !temporaries(batch_dir).empty()) faults += " temporaries left;";
    return faults;
}

}  // namespace

TEST(SwitchKilled, EveryStateAKillLeavesBootsAndTheNextRunSwitches) {
    ASSERT_TRUE(dosbox_installed()) << "dosbox is needed: apt-get install dosbox";
    const std::vector<Tree> list = trees();
    std::vector<Complete> complete(list.size());
    on_all_cores(list.size(), [&](std::size_t i) { complete[i] = complete_switch(list[i]); });

    // Kill points: every one of the last steps (closes, flushes, links,
    // renames, deletes) and random ones over the whole run.
    std::vector<Killed> killed;
    std::mt19937 random(20261220);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const long total = complete[i].operations;
        ASSERT_GT(total, 2000) << list[i].name;
        for (long n = std::max(1L, total - 40); n <= total; ++n)
            killed.push_back({&list[i], &complete[i], n, 0, "", {}, ""});
        std::uniform_int_distribution<long> any(1, total);
        for (int r = 0; r < 110; ++r) killed.push_back({&list[i], &complete[i], any(random), 0, "", {}, ""});
        // One of the last steps fails, and the kill comes at each step of the undo.
        for (long f = total - 9; f <= total; ++f)
            for (long n = f + 1; n <= f + 14; ++n) killed.push_back({&list[i], &complete[i], n, f, "", {}, ""});
    }
    ASSERT_GE(killed.size(), 500u);
    on_all_cores(killed.size(), [&](std::size_t i) {
        Killed& k = killed[i];
        k.root = make_root(*k.tree);
        k.run = run_switch(*k.tree, k.root, k.kill_at, k.fail_at);
        k.state = drive_state(*k.tree, *k.complete, k.root);
        if (k.fail_at != 0) k.state = (k.run.killed ? "undoing: " : "undone: ") + k.state;
    });

    std::map<std::string, std::vector<Killed*>> by_state;
    for (Killed& k : killed) {
        const std::string label = std::string(k.tree->name) + ": " + k.state;
        // A kill after a complete undo finds the program ended with the fatal error.
        EXPECT_TRUE(k.run.killed || (k.fail_at != 0 && k.run.status == 1))
            << label << " at " << k.kill_at << ": signal " << k.run.signal << " status " << k.run.status;
        EXPECT_EQ(k.state.find("partly written"), std::string::npos) << label << " at " << k.kill_at;
        EXPECT_EQ(k.state.find("wrong"), std::string::npos) << label << " at " << k.kill_at;
        if (k.state.rfind("undone: ", 0) == 0) {
            const std::string before =
                std::string("undone: AUTOEXEC.BAT user's, CONFIG.SYS ") + (k.tree->had_config ? "user's" : "absent") +
                ", restart batch " + (k.tree->files.count(k.tree->batch_dir + "/AUTO_RUN.BAT") ? "earlier" : "absent");
            EXPECT_EQ(k.state, before) << k.tree->name << " failing at " << k.fail_at;
        }
        by_state[label].push_back(&k);
    }

    // At least 50 boots: one of every state of the start-up and .TMP files
    // (temporaries aside, which a boot never reads), then more of the
    // states with temporaries until 60.
    auto boot_state = [](const std::string& label) {
        std::string coarse;
        std::size_t from = 0;
        for (std::size_t comma; from != std::string::npos; from = comma == std::string::npos ? comma : comma + 2) {
            comma = label.find(", ", from);
            const std::string part = label.substr(from, comma == std::string::npos ? comma : comma - from);
            if (part.size() == 12 && part.rfind("VEMRO_", 0) == 0 && part[7] != '.') continue;  // VEMRO_??.TMP
            coarse += part + ", ";
        }
        return coarse;
    };
    std::vector<Killed*> boots;
    std::map<std::string, int> boot_states;
    for (auto& [label, members] : by_state)
        if (boot_states[boot_state(label)]++ == 0) boots.push_back(members.front());
    for (auto& [label, members] : by_state)
        if (boots.size() < 60 && std::find(boots.begin(), boots.end(), members.front()) == boots.end())
            boots.push_back(members.front());
    ASSERT_GE(boots.size(), 50u);
    std::vector<std::string> outcome(boots.size());
    on_all_cores(boots.size(), [&](std::size_t i) { outcome[i] = boot_and_run_again(*boots[i]); });
    for (std::size_t i = 0; i < boots.size(); ++i)
        EXPECT_EQ(outcome[i], "") << boots[i]->tree->name << ": " << boots[i]->state << " (killed at "
                                  << boots[i]->kill_at << ", tree " << boots[i]->root << ")";

    std::printf("[ kills ] %zu kills, %zu states (%zu without the temporaries), %zu booted in dosbox:\n", killed.size(),
                by_state.size(), boot_states.size(), boots.size());
    for (const auto& [label, members] : by_state) std::printf("[ kills ] %4zu  %s\n", members.size(), label.c_str());
    if (!HasFailure())
        for (Killed& k : killed) fs::remove_all(k.root);
}
