// Image drives: each one's volume is opened when the map is made and kept
// open for the run. Paths inside a volume are found by the FAT code, which
// matches names without regard to case; here "." and ".." are settled and
// the separators made '\', so that no path climbs past the volume's root.
#include "platform/drive_images.h"

#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "image/fat_volume.h"
#include "platform/dos_paths.h"
#include "platform/machine.h"

namespace {

void open_image(DriveMap& drives, int drive) {
    DriveImage& image = drives.image[drive];
    const std::string& path = drives.root[drive];
    const bool writable = !drives.read_only[drive] && access(path.c_str(), W_OK) == 0;
    if (!writable) drives.read_only[drive] = true;
    std::string error;
    image.volume = fat_open(path, image.partition, writable, error);
    image.problem = image.volume ? std::string() : error;
}

}  // namespace

bool drive_is_image(int drive) { return drive >= 0 && drive < 26 && machine.drives.is_image[drive]; }

bool image_name_of(const char* path, ImageName& name) {
    if (!path) return false;
    const int drive = dos_path_drive(path);
    if (!drive_is_image(drive)) return false;
    std::vector<std::string> words;
    for (const std::string& word : dos_path_words(path)) {
        if (word == ".") continue;
        if (word == "..") {
            if (words.empty()) return false;  // past the root
            words.pop_back();
            continue;
        }
        words.push_back(word);
    }
    name.drive = drive;
    name.volume = machine.drives.image[drive].volume;
    name.inside.clear();
    for (const std::string& word : words) name.inside += (name.inside.empty() ? "" : "\\") + word;
    return name.volume != nullptr;
}

void open_drive_images(DriveMap& drives) {
    for (int drive = 0; drive < 26; ++drive)
        if (drives.is_image[drive]) open_image(drives, drive);
}

void close_drive_images(DriveMap& drives) {
    for (DriveImage& image : drives.image) {
        if (image.volume) fat_close(image.volume);
        image.volume = nullptr;
    }
}

void reopen_drive_image(int drive) {
    if (!drive_is_image(drive)) return;
    if (machine.drives.image[drive].volume) fat_close(machine.drives.image[drive].volume);
    machine.drives.image[drive].volume = nullptr;
    open_image(machine.drives, drive);
}

void reopen_drive_images() {
    for (int drive = 0; drive < 26; ++drive) reopen_drive_image(drive);
}

std::string drive_host_directory(const DriveMap& drives, int drive) {
    const std::string& root = drives.root[drive];
    if (!drives.is_image[drive]) return root;
    const std::size_t slash = root.rfind('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : root.substr(0, slash);
}

std::string describe_image_drive(int drive) {
    if (!drive_is_image(drive)) return "";
    const DriveImage& image = machine.drives.image[drive];
    return image.volume ? fat_describe(image.volume) : image.problem;
}
