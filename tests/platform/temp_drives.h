// Temporary host directories mapped as drives for the drive-layer tests. The
// machine's drive map and fault counters are put back afterwards.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/drive_images.h"
#include "platform/machine.h"

struct TempDrives {
    std::filesystem::path base;
    DriveMap saved_drives = machine.drives;
    FileFaults saved_faults = machine.faults;

    TempDrives() {
        char pattern[] = "/tmp/vemro-drives.XXXXXX";
        if (mkdtemp(pattern)) base = pattern;
        machine.drives = DriveMap{};
        machine.faults = FileFaults{};
    }
    ~TempDrives() {
        close_drive_images(machine.drives);
        machine.drives = saved_drives;
        machine.faults = saved_faults;
        std::error_code ignored;
        if (!base.empty()) std::filesystem::remove_all(base, ignored);
    }

    // Maps drive letter to a fresh directory and returns that directory.
    std::filesystem::path map(char letter) {
        std::filesystem::path dir = base / std::string(1, letter);
        std::filesystem::create_directories(dir);
        machine.drives.root[letter - 'A'] = dir.string();
        return dir;
    }

    static void put(const std::filesystem::path& file, const std::string& bytes) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        out << bytes;
        ASSERT_TRUE(out.good()) << file;
    }
    static std::string get(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};
