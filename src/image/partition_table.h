// Where the FAT volume lies on a disk: the whole disk (floppies and
// superfloppies), an entry of a PC-98 partition table or of an IBM master
// boot record. A place is only taken when the boot sector there is sane
// and the volume it gives fits the disk and its table entry.
#pragma once

#include <cstdint>
#include <string>

#include "image/boot_sector.h"
#include "image/image_container.h"
#include "image/image_io.h"

struct VolumePlace {
    std::uint64_t offset = 0;  // the volume's first byte in the image file
    FatLayout layout;
    std::string where;  // "PC-98 partition 1 of 2", "IBM partition 1 of 1", "" for a whole disk
    bool whole_disk = false;
};

// partition 0: the first FAT partition or the whole disk; n >= 1 the n-th
// FAT partition of the table. False with the reason in why.
bool locate_fat_volume(const ImageFile& file, const ImageContainer& container, int partition, VolumePlace& place,
                       std::string& why, int& error_number);
