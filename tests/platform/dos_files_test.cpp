// The MS-DOS file services: text mode, directory entries, rename, drives that
// are missing or write-protected, injected faults and a full disk.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <functional>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos_clock.h"
#include "platform/dos_files.h"
#include "platform/machine.h"
#include "support/test_machine.h"
#include "temp_drives.h"

namespace fs = std::filesystem;

namespace {

// Every line dos_read_line gives with a buffer of size bytes.
std::vector<std::string> read_lines(const char* path, std::size_t size) {
    std::vector<std::string> lines;
    DosFile* file = dos_open_read(path);
    if (!file) return {"(not opened)"};
    std::vector<char> buffer(size);
    while (dos_read_line(file, buffer.data(), size)) lines.emplace_back(buffer.data());
    EXPECT_TRUE(dos_close(file));
    return lines;
}

bool write_file(const char* path, const char* text) {
    DosFile* file = dos_create(path);
    if (!file) return false;
    bool written = dos_write_text(file, text);
    return dos_close(file) && written;
}

time_t local_time(int year, int month, int day, int hour, int minute, int second) {
    DosDateTime when;
    when.year = year;
    when.month = month;
    when.day = day;
    when.hour = hour;
    when.minute = minute;
    when.second = second;
    return static_cast<time_t>(host_seconds_from_local(when));
}

// Runs body in a child process; its exit status (0 when body returned 0),
// or -1 when it did not exit.
int in_child(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) std::exit(body());
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

int open_descriptors() {
    int count = 0;
    for (auto& entry : fs::directory_iterator("/proc/self/fd")) count += entry.is_symlink() ? 1 : 0;
    return count;
}

}  // namespace

TEST(DosFiles, ReadsTextModeLines) {
    TempDrives drives;
    fs::path a = drives.map('A');
    struct Case {
        const char* bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"one\r\ntwo\r\n", {"one\n", "two\n"}},
        {"one\r\ntwo", {"one\n", "two"}},
        {"lone\rcr\r\r\n", {"lone\rcr\r\n"}},
        {"unix\nline\n", {"unix\n", "line\n"}},
        {"one\r\n\x1A"
         "after\r\n",
         {"one\n"}},
        {"cut\x1A"
         "after",
         {"cut"}},
        {"\r\n\r\n", {"\n", "\n"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        TempDrives::put(a / "TEXT.DAT", c.bytes);
        EXPECT_EQ(read_lines("TEXT.DAT", 128), c.lines) << c.bytes;
    }
}

TEST(DosFiles, ReadsLongLinesInPiecesAsFgetsDoes) {
    TempDrives drives;
    fs::path a = drives.map('A');
    std::string line(200, 'x');
    TempDrives::put(a / "LONG.DAT", line + "\r\nnext\r\n");
    std::vector<std::string> expected = {std::string(127, 'x'), std::string(73, 'x') + "\n", "next\n"};
    EXPECT_EQ(read_lines("LONG.DAT", 128), expected);
    std::vector<std::string> pieces = {"ab", "c\n"};
    TempDrives::put(a / "SHORT.DAT", "abc\r\n");
    EXPECT_EQ(read_lines("SHORT.DAT", 3), pieces);
}

// Lines that straddle the edge of the read buffer (CR on one side, LF on the
// other; a Ctrl-Z or a lone CR at the edge) read as the same file's text
// decoded in one go and cut into pieces of at most 127 characters.
TEST(DosFiles, ReadsTheSameAcrossTheReadBuffersEdges) {
    TempDrives drives;
    fs::path a = drives.map('A');
    auto expected_lines = [](const std::string& bytes) {
        std::string text;
        for (std::size_t i = 0; i < bytes.size() && bytes[i] != '\x1A'; ++i) {
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            text += bytes[i];
        }
        std::vector<std::string> lines;
        for (std::size_t at = 0; at < text.size();) {
            std::size_t end = text.find('\n', at);
            end = end == std::string::npos ? text.size() : end + 1;
            if (end - at > 127) end = at + 127;
            lines.push_back(text.substr(at, end - at));
            at = end;
        }
        return lines;
    };
    std::string line(100, 'x');
    line += "\r\n";
    std::string body;
    while (body.size() < 5000) body += line;
    for (const char* tail : {"\r\nafter\r\n", "\rafter\r\n",
                             "\x1A"
                             "after\r\n",
                             "\r\x1A"
                             "after"}) {
        for (std::size_t edge = 4090; edge <= 4097; ++edge) {
            const std::string bytes = body.substr(0, edge) + tail + body;
            TempDrives::put(a / "EDGE.DAT", bytes);
            EXPECT_EQ(read_lines("EDGE.DAT", 128), expected_lines(bytes)) << "edge " << edge;
        }
    }
}

// A file written through another handle while it is read is read up to what
// it held when it was opened, so that copying a file into itself ends.
TEST(DosFiles, ReadsNoFurtherThanTheFileHeldWhenOpened) {
    TempDrives drives;
    drives.map('A');
    DosFile* out = dos_create("GROW.DAT");
    ASSERT_TRUE(out);
    ASSERT_TRUE(dos_write_text(out, "one\n"));
    DosFile* in = dos_open_read("GROW.DAT");
    ASSERT_TRUE(in);
    char line[128];
    int lines = 0;
    while (dos_read_line(in, line) && lines < 10) {
        ++lines;
        ASSERT_TRUE(dos_write_text(out, line));
    }
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(dos_close(in));
    EXPECT_TRUE(dos_close(out));
    EXPECT_EQ(read_lines("GROW.DAT", 128), (std::vector<std::string>{"one\n", "one\n"}));
}

TEST(DosFiles, WritesCrLfAndTakesExistingNamesInAnyCase) {
    TempDrives drives;
    fs::path a = drives.map('A');
    ASSERT_TRUE(write_file("A:\\New.Log", "first\nsecond\n"));
    EXPECT_EQ(TempDrives::get(a / "New.Log"), "first\r\nsecond\r\n");

    DosFile* file = dos_open_append("NEW.LOG");  // the same file, not a second one
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(dos_write_text(file, "third\n"));
    EXPECT_TRUE(dos_close(file));
    EXPECT_EQ(TempDrives::get(a / "New.Log"), "first\r\nsecond\r\nthird\r\n");

    ASSERT_TRUE(write_file("new.log", "over\n"));  // create truncates
    EXPECT_EQ(TempDrives::get(a / "New.Log"), "over\r\n");
    file = dos_open_append("Fresh.Txt");  // append creates a missing file
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(dos_close(file));
    EXPECT_EQ(std::distance(fs::directory_iterator(a), fs::directory_iterator{}), 2);
    EXPECT_TRUE(fs::exists(a / "Fresh.Txt"));

    EXPECT_EQ(dos_create("A:\\"), nullptr);  // a directory is no file
    EXPECT_EQ(dos_open_read("A:\\"), nullptr);
    EXPECT_FALSE(dos_write_text(nullptr, "x"));
    EXPECT_FALSE(dos_close(nullptr));
}

TEST(DosFiles, FindsPackedLastWriteStampAndSize) {
    TempDrives drives;
    fs::path a = drives.map('A');
    TempDrives::put(a / "VEMRO.DAT", "12345");
    struct utimbuf times = {};
    times.modtime = local_time(2024, 3, 5, 13, 45, 27);
    times.actime = times.modtime;
    ASSERT_EQ(utime((a / "VEMRO.DAT").c_str(), &times), 0);

    DosDirEntry entry;
    ASSERT_TRUE(dos_find_file("vemro.dat", &entry));
    EXPECT_EQ(entry.date, (2024 - 1980) << 9 | 3 << 5 | 5);
    EXPECT_EQ(entry.time, 13 << 11 | 45 << 5 | 27 / 2);
    EXPECT_EQ(entry.size, 5u);
    EXPECT_TRUE(dos_file_exists("A:\\Vemro.Dat"));

    fs::create_directories(a / "SUB");
    EXPECT_FALSE(dos_find_file("A:\\SUB", &entry));
    EXPECT_FALSE(dos_file_exists("A:\\SUB"));
    EXPECT_FALSE(dos_find_file("A:\\NONE.DAT", &entry));
    EXPECT_FALSE(dos_file_exists("A:\\NONE.DAT"));
}

TEST(DosFiles, ClosingAWrittenFileStampsItWithTheDosClock) {
    InProcessMachine in_process(25, DosDateTime{1992, 12, 5, 6, 8, 3, 9, 0});  // 08:03:09, far from the host's clock
    in_process.write_file("A:\\OLD.LOG", "old\r\n");
    ASSERT_TRUE(write_file("STAMPED.TXT", "x\n"));
    DosFile* file = dos_open_append("OLD.LOG");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(dos_close(file));
    ASSERT_TRUE(dos_set_date(2001, 2, 3));  // the system date moved in-process
    ASSERT_TRUE(write_file("MOVED.TXT", "x\n"));
    struct Case {
        const char* name;
        time_t stamp;
    } cases[] = {
        {"STAMPED.TXT", local_time(1992, 12, 5, 8, 3, 9)},
        {"OLD.LOG", local_time(1992, 12, 5, 8, 3, 9)},
        {"MOVED.TXT", local_time(2001, 2, 3, 8, 3, 9)},
    };
    for (const Case& c : cases) {
        struct stat info;
        ASSERT_EQ(stat((in_process.root + "/a/" + c.name).c_str(), &info), 0);
        EXPECT_EQ(info.st_mtime, c.stamp) << c.name;
        DosDirEntry entry;
        ASSERT_TRUE(dos_find_file(c.name, &entry));
        struct tm local;
        ASSERT_NE(localtime_r(&c.stamp, &local), nullptr);
        EXPECT_EQ(entry.date, (local.tm_year - 80) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday) << c.name;
        EXPECT_EQ(entry.time, 8 << 11 | 3 << 5 | 9 / 2) << c.name;
    }
}

TEST(DosFiles, RenameRefusesAnExistingNameAndOtherDrives) {
    TempDrives drives;
    fs::path a = drives.map('A');
    fs::path b = drives.map('B');
    TempDrives::put(a / "AUTOEXEC.BAT", "auto");
    TempDrives::put(a / "vemro_a.tmp", "left over");
    TempDrives::put(a / "SUB" / "TAKEN.TXT", "taken");
    EXPECT_FALSE(dos_rename("AUTOEXEC.BAT", "VEMRO_A.TMP"));
    EXPECT_FALSE(dos_rename("AUTOEXEC.BAT", "A:\\SUB\\taken.txt"));
    EXPECT_FALSE(dos_rename("AUTOEXEC.BAT", "autoexec.bat"));  // itself, in another case
    EXPECT_FALSE(dos_rename("AUTOEXEC.BAT", "B:\\AUTOEXEC.BAT"));
    EXPECT_FALSE(dos_rename("MISSING.BAT", "OTHER.BAT"));
    EXPECT_FALSE(dos_rename("A:\\SUB", "A:\\SUB2"));
    EXPECT_EQ(TempDrives::get(a / "AUTOEXEC.BAT"), "auto");
    EXPECT_EQ(TempDrives::get(a / "vemro_a.tmp"), "left over");
    EXPECT_EQ(TempDrives::get(a / "SUB" / "TAKEN.TXT"), "taken");
    EXPECT_TRUE(fs::is_empty(b));

    EXPECT_TRUE(dos_rename("autoexec.bat", "A:\\SUB\\Moved.Bat"));
    EXPECT_FALSE(fs::exists(a / "AUTOEXEC.BAT"));
    EXPECT_EQ(TempDrives::get(a / "SUB" / "Moved.Bat"), "auto");
}

TEST(DosFiles, AnUnmappedDriveIsNotReady) {
    TempDrives drives;
    fs::path a = drives.map('A');
    TempDrives::put(a / "IO.SYS", "x");
    DosDirEntry entry;
    EXPECT_TRUE(dos_file_exists("A:\\IO.SYS"));
    EXPECT_FALSE(dos_file_exists("B:\\IO.SYS"));
    EXPECT_FALSE(dos_find_file("B:\\IO.SYS", &entry));
    EXPECT_EQ(dos_open_read("B:\\IO.SYS"), nullptr);
    EXPECT_EQ(dos_create("B:\\NEW.TXT"), nullptr);
    EXPECT_EQ(dos_open_append("B:\\NEW.TXT"), nullptr);
    EXPECT_FALSE(dos_rename("B:\\IO.SYS", "B:\\IO.OLD"));
    std::string host;
    EXPECT_FALSE(dos_host_path("B:\\NEW.TXT", host));
}

TEST(DosFiles, AWriteProtectedDriveRefusesWriting) {
    TempDrives drives;
    fs::path a = drives.map('A');
    TempDrives::put(a / "CONFIG.SYS", "FILES=30\r\n");
    DosFile* open_before = dos_create("A:\\OPEN.TXT");
    ASSERT_NE(open_before, nullptr);
    machine.drives.read_only[0] = true;
    EXPECT_EQ(dos_create("A:\\CONFIG.SYS"), nullptr);
    EXPECT_EQ(dos_create("A:\\NEW.TXT"), nullptr);
    EXPECT_EQ(dos_open_append("A:\\CONFIG.SYS"), nullptr);
    EXPECT_FALSE(dos_rename("A:\\CONFIG.SYS", "A:\\VEMRO_C.TMP"));
    EXPECT_FALSE(dos_write_text(open_before, "x\n"));
    dos_close(open_before);
    EXPECT_EQ(read_lines("A:\\CONFIG.SYS", 128), std::vector<std::string>{"FILES=30\n"});
    EXPECT_EQ(TempDrives::get(a / "CONFIG.SYS"), "FILES=30\r\n");
    EXPECT_EQ(TempDrives::get(a / "OPEN.TXT"), "");
    EXPECT_FALSE(fs::exists(a / "NEW.TXT"));
}

TEST(DosFiles, TheNthOperationFails) {
    TempDrives drives;
    fs::path a = drives.map('A');
    TempDrives::put(a / "OLD.TXT", "x");
    // Operations: 1 create, 2 write, 3 write, 4 close, 5 rename, 6 open.
    for (long n = 1; n <= 6; ++n) {
        machine.faults = FileFaults{};
        machine.faults.fail_at = n;
        int descriptors = open_descriptors();
        DosFile* file = dos_create("A:\\NEW.TXT");
        EXPECT_EQ(file != nullptr, n != 1) << n;
        if (file) {
            EXPECT_EQ(dos_write_text(file, "one\n"), n != 2) << n;
            EXPECT_EQ(dos_write_text(file, "two\n"), n != 3) << n;
            EXPECT_EQ(dos_close(file), n != 4) << n;
        }
        EXPECT_EQ(open_descriptors(), descriptors) << n;  // a failing close still releases the file
        EXPECT_EQ(dos_rename("A:\\OLD.TXT", "A:\\OLDER.TXT"), n != 5) << n;
        DosFile* read = dos_open_read("A:\\NEW.TXT");
        EXPECT_EQ(read != nullptr, n != 1 && n != 6) << n;
        if (read) dos_close(read);
        EXPECT_EQ(machine.faults.operations, n == 1 ? 3 : n == 6 ? 6 : 7) << n;
        std::error_code ignored;
        fs::remove(a / "NEW.TXT", ignored);
        if (fs::exists(a / "OLDER.TXT")) fs::rename(a / "OLDER.TXT", a / "OLD.TXT");
    }
}

TEST(DosFiles, AFullDiskTakesWhatFitsThenFails) {
    TempDrives drives;
    fs::path a = drives.map('A');
    machine.faults.write_limit = 8;
    DosFile* file = dos_create("A:\\FULL.TXT");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(dos_write_text(file, "abc\n"));  // 5 bytes on disk
    EXPECT_TRUE(dos_write_text(file, "de"));
    EXPECT_FALSE(dos_write_text(file, "fgh"));  // one byte fits
    EXPECT_FALSE(dos_write_text(file, "i"));
    EXPECT_TRUE(dos_close(file));
    EXPECT_EQ(TempDrives::get(a / "FULL.TXT"), "abc\r\ndef");
    EXPECT_EQ(machine.faults.write_limit, 0);
}

// Written text waits in a buffer; a host that refuses it (here the file
// size limit) fails the write, flush or close that hands it over, with the
// host's reason, and every later one of that file.
TEST(DosFiles, AHostThatRefusesBufferedTextFailsTheOperationThatHandsItOver) {
    TempDrives drives;
    fs::path a = drives.map('A');
    const std::string line(99, 'x');
    enum class Trigger { close, flush, write };
    for (const Trigger trigger : {Trigger::close, Trigger::flush, Trigger::write}) {
        const int failed_step = in_child([&] {
            std::signal(SIGXFSZ, SIG_IGN);
            const struct rlimit limit = {1000, 1000};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 1;
            DosFile* file = dos_create("A:\\BIG.TXT");
            if (!file) return 2;
            int lines = 0;
            if (trigger == Trigger::write) {
                // Past the size limit, the write that hands the buffer over fails, and so does each one after it.
                while (dos_write_text(file, (line + "\n").c_str()) && ++lines < 10'000) continue;
                if (lines >= 10'000 || lines * 101 <= 1000 || errno != EFBIG) return 3;
                errno = 0;
                if (dos_write_text(file, "more\n") || errno != EFBIG) return 4;
            } else {
                for (; lines < 20; ++lines)  // 2,020 bytes: over the limit, within one buffer
                    if (!dos_write_text(file, (line + "\n").c_str())) return 5;
            }
            if (trigger == Trigger::flush) {
                errno = 0;
                if (dos_flush(file) || errno != EFBIG) return 6;
            }
            errno = 0;
            if (dos_close(file) || errno != EFBIG) return 7;
            return 0;
        });
        EXPECT_EQ(failed_step, 0) << static_cast<int>(trigger);
        EXPECT_LE(fs::file_size(a / "BIG.TXT"), 1000u) << static_cast<int>(trigger);
    }
}

// What was written reaches the host before anything looks at files: a
// directory search, a comparison, a copy, a reader, or another handle of the
// same file (a log appended to twice), whose text follows in the order of
// the writes.
TEST(DosFiles, WrittenTextIsOnTheHostBeforeAnythingLooksAtIt) {
    TempDrives drives;
    fs::path a = drives.map('A');
    machine.drives.no_links[0] = true;  // the kept file is a byte copy
    TempDrives::put(a / "SAME.TXT", "one\r\ntwo\r\n");
    DosFile* file = dos_open_append("A:\\OPEN.TXT");
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(dos_write_text(file, "one\ntwo\n"));
    DosDirEntry entry;
    ASSERT_TRUE(dos_find_file("OPEN.TXT", &entry));
    EXPECT_EQ(entry.size, 10u);
    ASSERT_TRUE(dos_write_text(file, "three\n"));
    EXPECT_FALSE(dos_same_contents("OPEN.TXT", "SAME.TXT"));  // sees the third line
    ASSERT_TRUE(dos_keep_under("OPEN.TXT", "KEPT.TXT", "SCRATCH.TXT"));
    EXPECT_EQ(TempDrives::get(a / "KEPT.TXT"), "one\r\ntwo\r\nthree\r\n");
    DosFile* second = dos_open_append("OPEN.TXT");
    ASSERT_NE(second, nullptr);
    for (const char* text : {"four\n", "five\n"}) ASSERT_TRUE(dos_write_text(second, text));
    ASSERT_TRUE(dos_write_text(file, "six\n"));
    ASSERT_TRUE(dos_write_text(second, "seven\n"));
    EXPECT_TRUE(dos_close(file));
    EXPECT_TRUE(dos_close(second));
    EXPECT_EQ(read_lines("OPEN.TXT", 128),
              (std::vector<std::string>{"one\n", "two\n", "three\n", "four\n", "five\n", "six\n", "seven\n"}));
}

// A child process starts with nothing buffered, so its end writes nothing of
// the parent's twice; the end of a program writes what it left open.
TEST(DosFiles, TheEndOfAProgramWritesItsBufferedTextOnce) {
    TempDrives drives;
    fs::path a = drives.map('A');
    DosFile* file = dos_create("A:\\PARENT.TXT");
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(dos_write_text(file, "parent\n"));
    EXPECT_EQ(in_child([] {
                  static DosFile* volatile left_open = nullptr;  // open at the end, as a program may leave it
                  left_open = dos_create("A:\\CHILD.TXT");
                  return left_open && dos_write_text(left_open, "child\n") ? 0 : 1;
              }),
              0);
    EXPECT_EQ(TempDrives::get(a / "CHILD.TXT"), "child\r\n");
    EXPECT_TRUE(dos_close(file));
    EXPECT_EQ(TempDrives::get(a / "PARENT.TXT"), "parent\r\n");
}

// A name with two host spellings is refused by everything that writes, so
// neither file is truncated, replaced or removed for the other; reading
// still finds the exact spelling.
TEST(DosFiles, TwoSpellingsOfANameAreRefusedForWriting) {
    TempDrives drives;
    fs::path a = drives.map('A');
    TempDrives::put(a / "CONFIG.SYS", "upper");
    TempDrives::put(a / "config.sys", "lower");
    TempDrives::put(a / "NEW.SYS", "new");
    std::string first, second;
    ASSERT_TRUE(dos_name_clash("Config.Sys", first, second));
    EXPECT_EQ(first, (a / "CONFIG.SYS").string());
    EXPECT_EQ(second, (a / "config.sys").string());
    EXPECT_FALSE(dos_name_clash("NEW.SYS", first, second));

    EXPECT_EQ(dos_create("CONFIG.SYS"), nullptr);
    EXPECT_EQ(dos_open_append("config.sys"), nullptr);
    EXPECT_FALSE(dos_delete("CONFIG.SYS"));
    EXPECT_FALSE(dos_rename("config.sys", "OTHER.SYS"));
    EXPECT_FALSE(dos_replace("NEW.SYS", "CONFIG.SYS"));
    EXPECT_FALSE(dos_keep_under("CONFIG.SYS", "KEPT.SYS", "SCRATCH.SYS"));
    EXPECT_EQ(TempDrives::get(a / "CONFIG.SYS"), "upper");
    EXPECT_EQ(TempDrives::get(a / "config.sys"), "lower");
    EXPECT_EQ(TempDrives::get(a / "NEW.SYS"), "new");
    EXPECT_EQ(read_lines("CONFIG.SYS", 16), std::vector<std::string>{"upper"});
}

// Keeping a file under a second name: a hard link, or where the drive has
// none a copy with the same bytes, mode and stamp; the scratch name is gone
// afterwards. Replacing takes the place of a file in one step.
TEST(DosFiles, KeepsAFileUnderASecondNameAndReplacesInOneStep) {
    for (const bool links : {true, false}) {
        SCOPED_TRACE(links ? "hard links" : "no hard links");
        TempDrives drives;
        fs::path a = drives.map('A');
        machine.drives.no_links[0] = !links;
        TempDrives::put(a / "AUTOEXEC.BAT", std::string("bytes\r\nas\nthey are\x1a"));
        fs::permissions(a / "AUTOEXEC.BAT", fs::perms::owner_read | fs::perms::owner_write);
        struct stat before;
        ASSERT_EQ(::stat((a / "AUTOEXEC.BAT").c_str(), &before), 0);
        ASSERT_TRUE(dos_keep_under("AUTOEXEC.BAT", "VEMRO_A.TMP", "VEMRO_KA.TMP"));
        EXPECT_FALSE(dos_keep_under("AUTOEXEC.BAT", "VEMRO_A.TMP", "VEMRO_KA.TMP"));  // the name is taken
        struct stat kept;
        ASSERT_EQ(::stat((a / "VEMRO_A.TMP").c_str(), &kept), 0);
        EXPECT_EQ(TempDrives::get(a / "VEMRO_A.TMP"), TempDrives::get(a / "AUTOEXEC.BAT"));
        EXPECT_EQ(kept.st_ino == before.st_ino, links);
        EXPECT_EQ(kept.st_mode, before.st_mode);
        EXPECT_EQ(kept.st_mtim.tv_sec, before.st_mtim.tv_sec);
        EXPECT_FALSE(fs::exists(a / "VEMRO_KA.TMP"));
        EXPECT_TRUE(dos_same_contents("AUTOEXEC.BAT", "VEMRO_A.TMP"));

        TempDrives::put(a / "VEMRO_NA.TMP", "new");
        EXPECT_FALSE(dos_same_contents("AUTOEXEC.BAT", "VEMRO_NA.TMP"));
        ASSERT_TRUE(dos_replace("VEMRO_NA.TMP", "autoexec.bat"));
        EXPECT_EQ(TempDrives::get(a / "AUTOEXEC.BAT"), "new");  // the spelling that stood
        EXPECT_FALSE(fs::exists(a / "VEMRO_NA.TMP"));
        EXPECT_EQ(TempDrives::get(a / "VEMRO_A.TMP"), std::string("bytes\r\nas\nthey are\x1a"));
        ASSERT_TRUE(dos_replace("VEMRO_A.TMP", "NOTHING.BAT"));  // a new name is fine too
        EXPECT_EQ(TempDrives::get(a / "NOTHING.BAT"), std::string("bytes\r\nas\nthey are\x1a"));
    }
}

// A create with a mode source is no more readable than the source, and
// narrows a file that stood already; a new file may have no more than the
// permissions given.
TEST(DosFiles, CreatedFilesAreNoMoreReadableThanTheirModeSource) {
    TempDrives drives;
    fs::path a = drives.map('A');
    TempDrives::put(a / "PRIVATE.DAT", "secret");
    fs::permissions(a / "PRIVATE.DAT", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    TempDrives::put(a / "OLD.FST", "wide");
    fs::permissions(a / "OLD.FST", fs::perms(0644));
    auto mode = [&](const char* name) { return static_cast<int>(fs::status(a / name).permissions()) & 0777; };
    const mode_t saved = ::umask(0);
    for (const char* name : {"NEW.FST", "OLD.FST"}) {
        DosFile* file = dos_create(name, "PRIVATE.DAT");
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(dos_close(file));
        EXPECT_EQ(mode(name), 0640) << name;
    }
    DosFile* log = dos_open_append("NEW.LOG", "PRIVATE.DAT");
    ASSERT_NE(log, nullptr);
    EXPECT_TRUE(dos_close(log));
    EXPECT_EQ(mode("NEW.LOG"), 0640);
    DosFile* plain = dos_create("PLAIN.TXT");  // no source: the umask alone
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(dos_close(plain));
    EXPECT_EQ(mode("PLAIN.TXT"), 0666);
    DosFile* fresh = dos_create_new("FRESH.TMP", permissions_no_wider(0640, 0604));
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(dos_flush(fresh));
    EXPECT_TRUE(dos_close(fresh));
    EXPECT_EQ(mode("FRESH.TMP"), 0600);
    EXPECT_EQ(dos_create_new("fresh.tmp", 0600), nullptr);  // it exists, in any case
    ::umask(saved);
    EXPECT_TRUE(dos_flush_directory("A:\\FRESH.TMP"));
}
