// The image reader and writer over any bytes: the first input byte picks the
// partition (0 to 3), the rest is the image file. It is opened, its root and
// each subdirectory in it listed, every file read; then, on the same file
// (already a copy), a file is written, renamed, read back and deleted. The
// image never changes size, and a file written and renamed reads back as
// written. It runs outside the drive layer: no drive tree is needed.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "image/fat_volume.h"

namespace {

std::string image_path;

void remove_image() { unlink(image_path.c_str()); }

bool put_image(const std::uint8_t* data, std::size_t size) {
    if (image_path.empty()) {
        // In memory where the host has it: every change of the image is flushed.
        char pattern[] = "/dev/shm/vemro-image-fuzz.XXXXXX";
        int fd = mkstemp(pattern);
        if (fd < 0) {
            std::snprintf(pattern, sizeof pattern, "%s", "/tmp/vemro-image-fuzz.XXXXXX");
            fd = mkstemp(pattern);
        }
        if (fd < 0) abort();
        close(fd);
        image_path = pattern;
        std::atexit(remove_image);
    }
    FILE* file = std::fopen(image_path.c_str(), "wb");
    if (!file) abort();
    const bool ok = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}

long long file_size() {
    struct stat status {};
    return stat(image_path.c_str(), &status) == 0 ? static_cast<long long>(status.st_size) : -1;
}

void read_directory(FatVolume* volume, const std::string& directory, int depth) {
    std::vector<FatEntry> entries;
    std::string error, bytes;
    if (!fat_list(volume, directory, entries, error)) return;
    int done = 0;
    for (const FatEntry& entry : entries) {
        if (++done > 32) break;
        if (entry.name == "." || entry.name == "..") continue;
        const std::string path = directory.empty() ? entry.name : directory + "\\" + entry.name;
        FatEntry found;
        if (!fat_find(volume, path, found)) continue;  // a name that cannot be looked up again (a blank inside)
        if (entry.directory && depth < 2) read_directory(volume, path, depth + 1);
        if (!entry.directory) fat_read(volume, path, bytes, error);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 256 * 1024) return 0;
    if (!put_image(data + 1, size - 1)) abort();
    const long long before = file_size();
    std::string error;
    FatVolume* volume = fat_open(image_path, data[0] % 4, true, error);
    if (!volume) return 0;
    if (error.find('\n') != std::string::npos) abort();
    fat_describe(volume);
    read_directory(volume, "", 0);

    const std::string written(static_cast<std::size_t>(data[0]) * 37 + 5, 'w');
    std::string bytes;
    if (fat_write(volume, "FUZZ.TXT", written, 0x5A94, 0, FatWriteMode::create_or_replace, error) &&
        fat_rename(volume, "FUZZ.TXT", "FUZZED.TXT", true, error)) {
        if (!fat_read(volume, "FUZZED.TXT", bytes, error) || bytes != written) {
            std::fprintf(stderr, "a file written does not read back: %s\n", error.c_str());
            abort();
        }
        fat_delete(volume, "FUZZED.TXT", error);
    }
    fat_flush(volume, error);
    fat_close(volume);
    if (file_size() != before) {
        std::fprintf(stderr, "the image changed its size\n");
        abort();
    }
    return 0;
}
