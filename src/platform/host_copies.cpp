// Host copies of image files for host programs. Each copy remembers the
// bytes it started with, so only a copy that changed is written back; the
// write goes through the volume's crash-safe whole-file write, stamped with
// the MS-DOS clock.
#include "platform/host_copies.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "common/shift_jis.h"
#include "platform/dos_image_files.h"
#include "platform/dos_paths.h"
#include "platform/drive_images.h"
#include "platform/machine.h"

namespace {

struct HostCopy {
    std::string dos_path;
    int drive = 0;
    std::string inside;  // the name inside the volume, to know two spellings of one file
    std::string host;
    bool existed = false;
    std::string bytes;  // what the copy started with
};

std::string folder;  // the private folder; empty: none yet
std::vector<HostCopy> copies;

bool make_folder() {
    if (!folder.empty()) return true;
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern = std::string(temporary && *temporary ? temporary : "/tmp") + "/vemro-files.XXXXXX";
    if (!mkdtemp(pattern.data())) return false;
    folder = pattern;
    return true;
}

// The copy's name: the file's own name, in a folder of its own per copy so
// that two files of one name on two drives do not meet.
std::string copy_path(const std::string& dos_path) {
    const char* cut = find_last_character(dos_path.c_str(), "\\:");
    const std::string name = cut ? std::string(cut + 1) : dos_path;
    const std::string sub = folder + "/" + std::to_string(copies.size() + 1);
    if (mkdir(sub.c_str(), 0700) != 0) return "";
    return sub + "/" + name;
}

bool read_host(const std::string& host, std::string& bytes) {
    std::ifstream in(host, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

void remove_copy(const HostCopy& copy) {
    static_cast<void>(unlink(copy.host.c_str()));
    static_cast<void>(rmdir(copy.host.substr(0, copy.host.rfind('/')).c_str()));
}

}  // namespace

bool host_copy_of(const std::string& dos_path, bool may_be_new, std::string& host) {
    ImageName name;
    if (!image_name_of(dos_path.c_str(), name) || name.inside.empty()) return false;
    for (const HostCopy& copy : copies)
        if (copy.drive == name.drive && dos_names_match(copy.inside.c_str(), name.inside.c_str())) {
            host = copy.host;
            return true;
        }
    HostCopy copy;
    copy.dos_path = dos_path;
    copy.drive = name.drive;
    copy.inside = name.inside;
    copy.existed = image_read_bytes(dos_path.c_str(), copy.bytes);
    if (!copy.existed && (!may_be_new || image_name_exists(dos_path.c_str()))) return false;  // a directory
    if (!make_folder()) return false;
    copy.host = copy_path(dos_path);
    if (copy.host.empty()) return false;
    if (copy.existed) {
        std::ofstream out(copy.host, std::ios::binary);
        out.write(copy.bytes.data(), static_cast<std::streamsize>(copy.bytes.size()));
        out.close();
        if (!out) {
            remove_copy(copy);
            return false;
        }
    }
    host = copy.host;
    copies.push_back(copy);
    return true;
}

void write_back_host_copies() {
    if (copies.empty()) return;
    bool all_back = true;
    for (const HostCopy& copy : copies) {
        std::string now;
        const bool exists = read_host(copy.host, now);
        if (exists && (!copy.existed || now != copy.bytes) && !image_write_bytes(copy.dos_path.c_str(), now)) {
            machine.host_notes += "vemro: " + copy.dos_path + " could not be written back into its image (" +
                                  std::strerror(errno) + "); the changed copy stays as " + copy.host + "\n";
            all_back = false;
            continue;
        }
        remove_copy(copy);
    }
    copies.clear();
    if (all_back) static_cast<void>(rmdir(folder.c_str()));
    if (all_back) folder.clear();
}
