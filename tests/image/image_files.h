// Support of the image tests: a scratch folder, images of each kind made by
// tests/image/make_image.py (with mkfs.fat where it can), mtools to put files
// in and take them out, and the verdict of fsck.fat -n (or of the maker's
// own consistency check for 256-byte sectors, which fsck.fat refuses).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

struct ImageKind {
    const char* name;  // a kind of make_image.py
    int partition;     // passed to fat_open; the volume is the maker's partition-th offset (0: the first)
    int sector_size;
};

inline void PrintTo(const ImageKind& kind, std::ostream* out) { *out << kind.name << " " << kind.partition; }

inline std::string shell_quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs a shell command; its standard output (and standard error) and exit status.
inline int run_command(const std::string& command, std::string& output) {
    output.clear();
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string maker() {
    return "python3 " + shell_quote(std::string(VEMRO_SOURCE_DIR) + "/tests/image/make_image.py");
}

inline std::string read_host_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void write_host_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Bytes that are not text, so that no tool's text conversion hides a fault.
inline std::string pattern_bytes(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes[i] = static_cast<char>(seed >> 16);
    }
    return bytes;
}

struct ScratchImage {
    std::filesystem::path folder;
    std::filesystem::path image;
    std::vector<unsigned long long> offsets;  // of the FAT volumes, in table order
    unsigned long long offset = 0;            // of the volume under test

    ScratchImage() {
        char pattern[] = "/tmp/vemro-image.XXXXXX";
        if (mkdtemp(pattern)) folder = pattern;
        image = folder / "disk.img";
    }
    ~ScratchImage() {
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }

    // Makes an image of kind; false (with a test failure) when the maker fails.
    bool make(const ImageKind& kind) {
        std::string output;
        if (run_command(maker() + " kind " + kind.name + " " + shell_quote(image.string()), output) != 0) {
            ADD_FAILURE() << "make_image.py kind " << kind.name << ": " << output;
            return false;
        }
        std::istringstream words(output);
        for (unsigned long long value = 0; words >> value;) offsets.push_back(value);
        const std::size_t index = kind.partition > 0 ? static_cast<std::size_t>(kind.partition - 1) : 0;
        if (index >= offsets.size()) return false;
        offset = offsets[index];
        return true;
    }

    std::string mtools_target(const std::string& dos_path) const {
        return shell_quote(image.string() + "@@" + std::to_string(offset)) + " " + shell_quote("::" + dos_path);
    }

    // Puts bytes into the volume as dos_path ("DATA/VEMRO.DAT"; directories made first with mmd).
    void mcopy_in(const std::string& dos_path, const std::string& bytes) {
        const std::filesystem::path source = folder / "in.bin";
        write_host_file(source, bytes);
        std::string output;
        const std::string command = "MTOOLS_SKIP_CHECK=1 mcopy -o -i " +
                                    shell_quote(image.string() + "@@" + std::to_string(offset)) + " " +
                                    shell_quote(source.string()) + " " + shell_quote("::" + dos_path);
        ASSERT_EQ(run_command(command, output), 0) << command << ": " << output;
    }

    void mtools(const std::string& tool, const std::string& arguments) {
        std::string output;
        const std::string command = "MTOOLS_SKIP_CHECK=1 " + tool + " -i " +
                                    shell_quote(image.string() + "@@" + std::to_string(offset)) + " " + arguments;
        ASSERT_EQ(run_command(command, output), 0) << command << ": " << output;
    }

    // The file as mtools reads it; false when mtools finds no such file.
    bool mcopy_out(const std::string& dos_path, std::string& bytes) const {
        const std::filesystem::path target = folder / "out.bin";
        std::error_code ignored;
        std::filesystem::remove(target, ignored);
        std::string output;
        if (run_command(
                "MTOOLS_SKIP_CHECK=1 mcopy -n -i " + mtools_target(dos_path) + " " + shell_quote(target.string()),
                output) != 0)
            return false;
        bytes = read_host_file(target);
        return true;
    }

    std::string mdir(const std::string& dos_path) const {
        std::string output;
        run_command("MTOOLS_SKIP_CHECK=1 mdir -a -i " + mtools_target(dos_path), output);
        return output;
    }

    // What fsck.fat -n (or, for 256-byte sectors, the maker's check) finds,
    // one finding a line; lost clusters and differing FAT copies come as
    // "lost clusters" and "FAT copies differ", each at most once.
    std::vector<std::string> findings(int sector_size) const {
        std::string output;
        std::vector<std::string> lines;
        if (sector_size < 512) {
            run_command(maker() + " check " + shell_quote(image.string()) + " " + std::to_string(offset), output);
        } else {
            // fsck.fat checks a volume alone: the volume's bytes, from its boot sector's size.
            const std::string whole = bytes();
            const auto byte = [&](std::size_t at) -> std::size_t {
                return offset + at < whole.size() ? static_cast<std::uint8_t>(whole[offset + at]) : 0;
            };
            std::size_t sectors = byte(19) | byte(20) << 8;
            if (sectors == 0) sectors = byte(32) | byte(33) << 8 | byte(34) << 16 | byte(35) << 24;
            const std::filesystem::path alone = folder / "volume.img";
            write_host_file(alone, whole.substr(offset, sectors * (byte(11) | byte(12) << 8)));
            run_command("fsck.fat -n " + shell_quote(alone.string()), output);
        }
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line.rfind("fsck.fat ", 0) == 0 || line == "Leaving filesystem unchanged." ||
                line.find(" files, ") != std::string::npos || line == "  Using first FAT.")
                continue;
            if (line.rfind("Reclaimed ", 0) == 0 || line.find("lost clusters") != std::string::npos)
                line = "lost clusters";
            if (line == "FATs differ but appear to be intact." || line == "FAT copies differ")
                line = "FAT copies differ";
            lines.push_back(line);
        }
        return lines;
    }

    std::string bytes() const { return read_host_file(image); }
};

inline std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}
