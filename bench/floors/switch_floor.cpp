// The floor of the switch benchmark: the durable I/O of a switch and nothing
// else. Given the drive's root (the user's CONFIG.SYS and AUTOEXEC.BAT, and
// an earlier AUTO_RUN.BAT where one stands) and a directory that holds the
// three files a switch writes there, it writes the same bytes under the same
// temporary names, flushes each to the disk, keeps the previous files under
// their second names by hard links, renames the new files into place,
// flushes the directory twice (once for the start-up files, once for the
// restart batch, as the switch does) and removes a kept earlier batch.
// Usage: switch_floor ROOT WRITTEN
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool write_flushed(const std::string& path, const std::string& bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool done = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && fsync(fd) == 0;
    return close(fd) == 0 && done;
}

bool flush_directory(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool done = fsync(fd) == 0;
    return close(fd) == 0 && done;
}

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: switch_floor ROOT WRITTEN\n");
        return 2;
    }
    const std::string root = argv[1], written = argv[2];
    struct File {
        const char* live;
        const char* fresh;
        const char* kept;
    };
    const File files[] = {{"AUTO_RUN.BAT", "VEMRO_NR.TMP", "VEMRO_OR.TMP"},
                          {"CONFIG.SYS", "VEMRO_NC.TMP", "VEMRO_C.TMP"},
                          {"AUTOEXEC.BAT", "VEMRO_NA.TMP", "VEMRO_A.TMP"}};
    bool kept[3] = {};
    bool ok = true;
    for (const File& f : files) ok = ok && write_flushed(root + "/" + f.fresh, read_file(written + "/" + f.live));
    for (int i : {2, 1, 0})
        if (ok && exists(root + "/" + files[i].live)) {
            ok = link((root + "/" + files[i].live).c_str(), (root + "/" + files[i].kept).c_str()) == 0;
            kept[i] = ok;
        }
    for (int i : {0, 2, 1})
        ok = ok && rename((root + "/" + files[i].fresh).c_str(), (root + "/" + files[i].live).c_str()) == 0;
    ok = ok && flush_directory(root) && flush_directory(root);
    if (ok && kept[0]) ok = unlink((root + "/" + files[0].kept).c_str()) == 0;
    if (!ok) std::perror("switch_floor");
    return ok ? 0 : 1;
}
