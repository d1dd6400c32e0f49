// Path resolution over the drive map, and the drive map from the environment.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "platform/dos_files.h"
#include "platform/dos_paths.h"
#include "platform/machine.h"
#include "platform/programs.h"
#include "temp_drives.h"

namespace fs = std::filesystem;

namespace {

// Host tree for the path tests: A and B are mapped directories under base, while "secret" and
// "outside" lie beside them. A path that escapes its drive therefore has something real to reach,
// and the tests can tell.
struct PathDrives : TempDrives {
    fs::path a, b;
    PathDrives() {
        a = map('A');
        b = map('B');
        put(a / "VEMRO.DAT", "x");
        put(a / "dir" / "Sub.txt", "x");
        // These two names differ only in case, so the host's file system must be case-sensitive to
        // hold both. They let the cases tell an exact match from a match that ignores case.
        put(a / "Mixed", "x");
        put(a / "mixed", "x");
        put(b / "B.TXT", "x");
        put(a / "表" / "ソ.txt", "x");  // Shift-JIS names whose second bytes are 0x5C
        put(a / "能", "x");
        // The separator after 0x83 is 0x2F, which is no valid second byte in Shift-JIS, so it must
        // still split the path instead of being swallowed by the lead byte.
        put(a / "\x83" / "Lone.txt", "x");  // a lead byte alone, before no second byte
        put(base / "secret", "outside");
        fs::create_directories(base / "outside");
        fs::create_symlink(base / "secret", a / "out");
        fs::create_symlink(base / "outside", a / "outdir");
        // The target doesn't exist, so a create that followed this link would make a new file
        // outside the drive.
        fs::create_symlink(base / "nowhere", a / "dangle");
        // A relative target is resolved from the link's own directory and so stays inside A.
        fs::create_symlink("VEMRO.DAT", a / "in");
        // Paths without a drive letter, such as "vemro.dat", resolve on A.
        machine.drives.current = 0;
    }
};

}  // namespace

TEST(DosPaths, ResolvesInsideTheDrivesOnly) {
    PathDrives drives;
    struct Case {
        const char* path;
        const char* host;  // relative to the drives' base; nullptr: names nothing
    } cases[] = {
        {"A:\\VEMRO.DAT", "A/VEMRO.DAT"},
        {"a:\\vemro.dat", "A/VEMRO.DAT"},
        {"vemro.dat", "A/VEMRO.DAT"},
        {"A:Vemro.Dat", "A/VEMRO.DAT"},
        {"\\DIR\\SUB.TXT", "A/dir/Sub.txt"},
        {"A:/dir/./sub.TXT", "A/dir/Sub.txt"},
        {"A:\\DIR\\..\\VEMRO.DAT", "A/VEMRO.DAT"},
        {"A:\\", "A"},
        {"A:", "A"},
        {"A:\\New.Txt", "A/New.Txt"},  // a new name as written
        {"A:\\DIR\\new.LOG", "A/dir/new.LOG"},
        {"A:\\Mixed", "A/Mixed"},  // an exact match wins
        {"A:\\mixed", "A/mixed"},
        {"A:\\MIXED", "A/Mixed"},
        {"A:\\IN", "A/in"},  // a symlink within the drive
        {"B:\\b.txt", "B/B.TXT"},
        {"A:\\表\\ソ.TXT", "A/表/ソ.txt"},
        {"表/ソ.txt", "A/表/ソ.txt"},
        {"A:表\\能.NEW", "A/表/能.NEW"},
        {"A:\\表\\..\\能", "A/能"},
        {"A:\\表\\", "A/表"},
        {"A:\\\x83/LONE.TXT", "A/\x83/Lone.txt"},
        {"A:\\NODIR\\NEW.TXT", nullptr},  // the directory must exist
        {"A:\\NODIR\\..\\VEMRO.DAT", nullptr},
        {"A:\\..\\secret", nullptr},
        {"..\\secret", nullptr},
        {"A:\\DIR\\..\\..\\A\\VEMRO.DAT", nullptr},
        {"/etc/passwd", nullptr},  // a host path is a path on the drive
        {"A:\\OUT", nullptr},      // symlinks leading outside
        {"A:\\OUTDIR\\NEW.TXT", nullptr},
        {"A:\\DANGLE", nullptr},
        {"C:\\VEMRO.DAT", nullptr},  // no disk in C:
        {"1:\\VEMRO.DAT", nullptr},
    };
    // Each component is checked as it is walked, not folded away as text:
    // "A:\DIR\..\..\A\VEMRO.DAT" would end at an existing file, but its second ".." goes above the
    // root, so it names nothing. NODIR\.. fails likewise, because NODIR has to exist first.
    for (const Case& c : cases) {
        std::string host;
        bool found = dos_host_path(c.path, host);
        if (c.host) {
            EXPECT_TRUE(found) << c.path;
            // Compared as text, so the host's spelling counts: "\DIR\SUB.TXT" must give
            // A/dir/Sub.txt, and "A:\IN" gives the link's own name, not its target's.
            EXPECT_EQ(host, (drives.base / c.host).string()) << c.path;
        } else {
            EXPECT_FALSE(found) << c.path << " gave " << host;
        }
    }
}

// The same escapes tried through the file calls. Failed results alone don't prove that nothing
// happened, so the host tree is inspected afterwards.
TEST(DosPaths, NothingOutsideIsReadOrWritten) {
    PathDrives drives;
    EXPECT_FALSE(dos_file_exists("A:\\OUT"));
    EXPECT_EQ(dos_open_read("A:\\..\\secret"), nullptr);
    EXPECT_EQ(dos_open_read("A:\\OUT"), nullptr);
    EXPECT_EQ(dos_create("A:\\DANGLE"), nullptr);
    EXPECT_EQ(dos_create("A:\\OUTDIR\\NEW.TXT"), nullptr);
    EXPECT_EQ(dos_open_append("..\\secret"), nullptr);
    EXPECT_FALSE(dos_rename("A:\\OUT", "A:\\STOLEN"));
    // Here the source is valid and only the destination leads outside; the last check makes sure
    // the source is still in place.
    EXPECT_FALSE(dos_rename("A:\\VEMRO.DAT", "A:\\OUTDIR\\VEMRO.DAT"));
    EXPECT_FALSE(fs::exists(drives.base / "nowhere"));
    EXPECT_TRUE(fs::is_empty(drives.base / "outside"));
    EXPECT_EQ(TempDrives::get(drives.base / "secret"), "outside");
    EXPECT_TRUE(fs::exists(drives.a / "VEMRO.DAT"));
}

// Only ASCII letters fold. 0x61 and 0x41 are "a" and "A" when they stand alone, but after the lead
// byte 0x83 they belong to two different characters. Folding resumes after the pair, so .TXT still
// matches .txt.
TEST(DosPaths, NamesMatchWithoutRegardToAsciiCase) {
    struct Case {
        const char* a;
        const char* b;
        bool match;
    } cases[] = {
        {"VEMRO.DAT", "vemro.dat", true},       {"VEMRO.DAT", "VEMRO.DA", false}, {"", "", true},
        {"\x83\x41.TXT", "\x83\x41.txt", true}, {"\x83\x61", "\x83\x41", false},  // the second byte of a double-byte
                                                                                  // character is exact
    };
    for (const Case& c : cases) EXPECT_EQ(dos_names_match(c.a, c.b), c.match) << c.a << " " << c.b;
}

namespace {

// Saves and restores what machine_start_from_environment changes.
struct StartEnvironment : TempDrives {
    char saved_directory[PATH_MAX] = {};
    // Read by the member initializers, before the constructor body and before a test can start the
    // machine.
    std::string saved_program = machine.program_path;
    bool saved_shift = machine.shift_now;
    StartEnvironment() {
        EXPECT_NE(getcwd(saved_directory, sizeof saved_directory), nullptr);
        setenv("XDG_CONFIG_HOME", (base / "config").c_str(), 1);  // no drive-map file of the user's
        unsetenv("VEMRO_DRIVES");
        unsetenv("VEMRO_PROGRAM");
        unsetenv("VEMRO_SHIFT");
    }
    ~StartEnvironment() {
        // This body runs before the TempDrives destructor, so the process has left the temporary
        // directories by the time the base part is destroyed.
        EXPECT_EQ(chdir(saved_directory), 0);
        unsetenv("VEMRO_DRIVES");
        unsetenv("VEMRO_PROGRAM");
        unsetenv("VEMRO_SHIFT");
        unsetenv("XDG_CONFIG_HOME");
        machine.program_path = saved_program;
        machine.shift_now = saved_shift;
    }
    static std::string here() {
        char buffer[PATH_MAX];
        // A failed getcwd gives an empty string, since building a std::string from null is
        // undefined.
        return getcwd(buffer, sizeof buffer) ? buffer : "";
    }
};

}  // namespace

TEST(DriveMapStart, MapsTheListedDrivesAndWorksInTheFirst) {
    StartEnvironment env;
    // getcwd reports a path free of symlinks, so the expected roots are made canonical before they
    // are compared.
    fs::path a = fs::canonical(env.map('A')), b = fs::canonical(env.map('B'));
    // B comes first, in lower case, to show that the order of the list and not of the letters
    // picks the current drive: index 1, although A is mapped too.
    std::string list = "b=" + b.string() + ",A=" + a.string();
    setenv("VEMRO_DRIVES", list.c_str(), 1);
    setenv("VEMRO_SHIFT", "1", 1);
    std::string error;
    ASSERT_TRUE(machine_start_from_environment(error)) << error;
    EXPECT_EQ(machine.drives.root[0], a.string());
    EXPECT_EQ(machine.drives.root[1], b.string());
    EXPECT_TRUE(machine.drives.root[2].empty());
    EXPECT_EQ(dos_current_drive(), 1);
    EXPECT_EQ(StartEnvironment::here(), b.string());
    EXPECT_EQ(machine.program_path, "B:\\VEMRO.EXE");
    EXPECT_TRUE(machine.shift_now);

    // With the variable unset, the program path was VEMRO.EXE in the root of the current drive; a
    // set value replaces it whole, even when it names another drive.
    setenv("VEMRO_PROGRAM", "A:\\TOOLS\\VEMRO.EXE", 1);
    ASSERT_TRUE(machine_start_from_environment(error)) << error;
    EXPECT_EQ(machine.program_path, "A:\\TOOLS\\VEMRO.EXE");
}

TEST(DriveMapStart, UnsetMapsTheCurrentDirectoryAsA) {
    StartEnvironment env;
    fs::path a = fs::canonical(env.map('A'));
    ASSERT_EQ(chdir(a.c_str()), 0);
    // Emptied so that the root checked below can only come from the start itself.
    machine.drives.root[0].clear();
    std::string error;
    ASSERT_TRUE(machine_start_from_environment(error)) << error;
    EXPECT_EQ(machine.drives.root[0], a.string());
    EXPECT_EQ(dos_current_drive(), 0);
    EXPECT_EQ(machine.program_path, "A:\\VEMRO.EXE");
}

// Among the refused maps are an entry without "=", a digit as drive letter, a trailing comma, and
// one letter given twice, where "A" and "a" count as the same drive. The last case puts one file
// under two letters.
TEST(DriveMapStart, RefusesAnUnusableMap) {
    StartEnvironment env;
    fs::path a = env.map('A');
    TempDrives::put(a / "file", "x");
    std::string cases[] = {
        "",
        "A" + a.string(),
        "A=",
        "1=" + a.string(),
        "A=" + a.string() + ",",
        "A=" + a.string() + ",a=" + a.string(),
        "A=" + (a / "missing").string(),
        "A=" + (a / "file").string() + ",B=" + (a / "file").string(),
    };
    for (const std::string& list : cases) {
        setenv("VEMRO_DRIVES", list.c_str(), 1);
        // A new string for each case, so a message left from an earlier refusal can't satisfy the
        // check that this one gave a reason.
        std::string error;
        EXPECT_FALSE(machine_start_from_environment(error)) << list;
        EXPECT_FALSE(error.empty()) << list;
    }
}
