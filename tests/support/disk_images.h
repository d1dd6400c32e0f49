// Disk images for the image-drive tests, made and read back by tools that
// are not the program's own FAT code: tests/image/make_image.py (mkfs.fat
// where it can, its own formatter for 256-byte sectors, the partition
// tables and container headers) and mtools. The FAT volume of an image is
// found by its byte offset, as make_image.py prints it.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/test_machine.h"

namespace disk_images {

// One kind of the table: the maker's kind, the partition a drive maps
// ("" the first), whether fsck.fat can check it (not 256-byte sectors).
struct Kind {
    const char* label;
    const char* maker;
    int partition;  // 0: the default (first FAT partition or the whole disk)
    bool fsck;
};

inline const std::vector<Kind>& kinds() {
    static const std::vector<Kind> table = {
        {"raw 1.44 MB floppy", "floppy_1440", 0, true},
        {"PC-98 2HD floppy, 1024-byte sectors, raw", "pc98_2hd", 0, true},
        {"PC-98 2HD floppy as FDI", "pc98_2hd_fdi", 0, true},
        {"raw hard disk with an IBM MBR", "ibm_two_partitions", 0, true},
        {"HDI, PC-98 partition table, 512-byte sectors", "hdi_pc98_512", 0, true},
        {"HDI, 256-byte sectors", "hdi_pc98_256", 0, false},
        {"NHD", "nhd_two_partitions", 0, true},
        {"second partition of an NHD", "nhd_two_partitions", 2, true},
        {"second partition of an IBM disk", "ibm_two_partitions", 2, true},
    };
    return table;
}

// Runs a shell command; its standard output, and its status in status.
inline std::string shell(const std::string& command, int* status = nullptr) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("popen failed: " + command);
    std::string out;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
    const int raw = pclose(pipe);
    if (status) *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

inline std::string shell_word(const std::string& text) {
    std::string q = "'";
    for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline std::string maker() { return std::string("python3 ") + VEMRO_SOURCE_DIR + "/tests/image/make_image.py"; }

// Makes an image of the kind; the byte offsets of its FAT volumes.
inline std::vector<long> make_image(const std::string& kind, const std::string& path) {
    int status = 0;
    std::istringstream out(shell(maker() + " kind " + kind + " " + shell_word(path), &status));
    if (status != 0) throw std::runtime_error("make_image.py failed for " + kind);
    std::vector<long> offsets;
    for (long offset; out >> offset;) offsets.push_back(offset);
    return offsets;
}

// The volume of a drive in mtools' form: IMAGE@@OFFSET.
struct Volume {
    std::string image;
    long offset = 0;
    std::string mtools() const { return "MTOOLS_SKIP_CHECK=1 MTOOLS_NO_VFAT=1 mtools -c "; }
    // The image and the volume's byte offset, as mtools' -i takes them.
    std::string mtools_image() const { return shell_word(image + "@@" + std::to_string(offset)); }
    // "DIR\NAME" as mtools names it: "::/DIR/NAME".
    static std::string inside(const std::string& name) {
        std::string path = "::/";
        for (char c : name) path += c == '\\' ? '/' : c;
        return path;
    }

    // Puts a file (its directories made first).
    void put(const std::string& name, const std::string& bytes, const std::string& scratch) const {
        std::size_t slash = 0;
        while ((slash = name.find('\\', slash + 1)) != std::string::npos)
            shell(mtools() + "mmd -D s -i " + mtools_image() + " " + shell_word(inside(name.substr(0, slash))) +
                  " 2>/dev/null");
        write_host_file(scratch, bytes);
        int status = 0;
        shell(mtools() + "mcopy -o -i " + mtools_image() + " " + shell_word(scratch) + " " + shell_word(inside(name)),
              &status);
        if (status != 0) throw std::runtime_error("mcopy into the image failed for " + name);
    }
    std::optional<std::string> get(const std::string& name) const {
        int status = 0;
        std::string bytes =
            shell(mtools() + "mtype -i " + mtools_image() + " " + shell_word(inside(name)) + " 2>/dev/null", &status);
        if (status != 0) return std::nullopt;
        return bytes;
    }
    // Every file of the volume by its name ("DIR\NAME"), with its bytes.
    std::map<std::string, std::string> files() const {
        std::map<std::string, std::string> all;
        std::istringstream list(shell(mtools() + "mdir -b -/ -i " + mtools_image() + " ::/ 2>/dev/null"));
        for (std::string line; std::getline(list, line);) {
            if (line.size() < 4 || line.back() == '/') continue;
            std::string name = line.substr(3);
            for (char& c : name) c = c == '/' ? '\\' : c;
            all[name] = get(name).value_or("(unreadable)");
        }
        return all;
    }
    // "" when the volume is consistent (fsck.fat, or the maker's check for
    // the sizes fsck.fat refuses). With lost_ok, what a kill in the middle
    // of a write may leave is allowed: lost clusters, and FAT copies that
    // differ in them (the first copy written, the second not yet).
    std::string problems(bool use_fsck, const std::string& scratch, bool lost_ok = false) const {
        int status = 0;
        std::string out;
        if (use_fsck) {
            shell(maker() + " extract " + shell_word(image) + " " + std::to_string(offset) + " " + shell_word(scratch));
            out = shell("fsck.fat -n " + shell_word(scratch) + " 2>&1", &status);
            std::remove(scratch.c_str());
            if (status == 0) return "";
            if (lost_ok) {
                std::istringstream lines(out);
                bool other = false;
                for (std::string line; std::getline(lines, line);)
                    if (line.find("lost") == std::string::npos && line.find("Reclaim") == std::string::npos &&
                        line.find("FATs differ but appear to be intact") == std::string::npos &&
                        line.find("fsck.fat") != 0 && line.find("Leaving") == std::string::npos &&
                        line.find(" files, ") == std::string::npos && line.find("clusters") == std::string::npos &&
                        line.find("No changes") == std::string::npos && !line.empty() && line[0] != ' ')
                        other = true;
                if (!other) return "";
            }
            return out;
        }
        out = shell(maker() + " check " + shell_word(image) + " " + std::to_string(offset) + " 2>&1", &status);
        if (status == 0 && (lost_ok || out.find("lost") == std::string::npos)) return "";
        return out;
    }
};

// An image of the kind at path and the volume a drive of it maps; the
// VEMRO_DRIVES value for that drive is image (":N" for a partition).
inline Volume make_volume(const Kind& kind, const std::string& path) {
    const std::vector<long> offsets = make_image(kind.maker, path);
    const std::size_t index = kind.partition > 0 ? static_cast<std::size_t>(kind.partition - 1) : 0;
    if (index >= offsets.size()) throw std::runtime_error(std::string("no such partition in ") + kind.maker);
    return Volume{path, offsets[index]};
}

inline std::string drive_value(const Kind& kind, const std::string& path) {
    return kind.partition > 0 ? path + ":" + std::to_string(kind.partition) : path;
}

}  // namespace disk_images
