// A FAT12 or FAT16 volume inside a disk-image file: raw floppies and
// superfloppies, raw hard disks with a PC-98 partition table or an IBM master
// boot record, FDI, HDI and NHD containers. The FAT and the directories are
// read into memory at need and kept; every change is written in an order that
// a kill or a power cut cannot spoil (new data and chain first, the directory
// entry in one write, the old chain freed last), so a crash leaves every
// file whole and at most lost clusters. A damaged image fails the call with
// one English line; nothing is ever written outside the volume.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct FatVolume;  // one FAT12 or FAT16 volume inside an image file

// Opens the image at image_path and its FAT volume: partition 0 means the
// first FAT partition (or the whole disk for floppies and superfloppies),
// n >= 1 the n-th FAT partition in the order of the table. The kind is
// detected from the content and checked against the file size. nullptr with
// one English line in error saying what is wrong.
FatVolume* fat_open(const std::string& image_path, int partition, bool writable, std::string& error);
void fat_close(FatVolume* volume);
// The open image file's descriptor (the drive layer puts its flock on it).
int fat_image_descriptor(const FatVolume* volume);
// What was opened, for --list and messages: "HDI, PC-98 partition 1 of 2, FAT16, 512-byte sectors".
std::string fat_describe(const FatVolume* volume);

struct FatEntry {
    std::string name;             // "NAME.EXT" (no padding; 0x05 read back as 0xE5)
    std::uint8_t attributes = 0;  // MS-DOS attribute bits
    std::uint16_t date = 0;       // packed MS-DOS last-write date
    std::uint16_t time = 0;       // packed MS-DOS last-write time
    std::uint32_t size = 0;
    bool directory = false;
};

// MS-DOS attribute bits.
constexpr std::uint8_t fat_read_only = 0x01, fat_hidden = 0x02, fat_system = 0x04, fat_label = 0x08,
                       fat_directory_bit = 0x10, fat_archive = 0x20;

// Paths inside the volume: names separated by '\', from the root ("" is the
// root); names matched without regard to ASCII case, Shift-JIS second bytes
// exactly. Long-name entries, volume labels and deleted entries are skipped
// when finding and listing, and kept untouched when writing. A subdirectory
// lists its "." and ".." entries as MS-DOS does.
bool fat_find(FatVolume* volume, const std::string& path, FatEntry& entry);  // false: no such name
bool fat_list(FatVolume* volume, const std::string& directory, std::vector<FatEntry>& entries, std::string& error);
bool fat_read(FatVolume* volume, const std::string& path, std::string& bytes, std::string& error);

// Writes a whole file, new or replacing one: the data into free clusters
// first, then the chain into every FAT copy, then the directory entry, then
// the old chain freed; the image is flushed (fsync) between the steps that
// need it, so a kill or power cut at any point leaves the previous file or
// the new one whole, and at most lost clusters. create_new fails when the
// name exists. The name is stored upper-cased as MS-DOS writes it; a name
// that is no valid 8.3 name fails. A new file gets the archive bit; a
// replaced one keeps its attributes and gains the archive bit. A read-only
// file is not replaced (EACCES), nor is a directory (EISDIR).
enum class FatWriteMode { create_or_replace, create_new };
bool fat_write(FatVolume* volume, const std::string& path, const std::string& bytes, std::uint16_t date,
               std::uint16_t time, FatWriteMode mode, std::string& error);
// Renames within the volume (any directory); with replace false it fails when
// the new name exists; with replace true a file under the new name is
// replaced in an order that leaves one of the two whole at every point.
// A directory may be renamed within its own directory only.
bool fat_rename(FatVolume* volume, const std::string& from, const std::string& to, bool replace, std::string& error);
bool fat_delete(FatVolume* volume, const std::string& path, std::string& error);  // files only
// Sets the attribute bits of a file (read-only, hidden, system, archive).
bool fat_set_attributes(FatVolume* volume, const std::string& path, std::uint8_t attributes, std::string& error);
// fsync of the image file.
bool fat_flush(FatVolume* volume, std::string& error);

// The errno of the last failed call on any volume (ENOENT no such name,
// EEXIST the name exists, ENOSPC volume or root directory full, EROFS opened
// read-only, EACCES read-only file, EISDIR/ENOTDIR, EINVAL no valid 8.3 name,
// EIO a damaged image or a failed host write; the host's errno where it gave
// one). Set by every call that returns false or nullptr.
int fat_last_errno();

// Every write and flush of the image goes through one place, told to this
// observer first (nullptr: none). Returning false makes that write or flush
// fail as the host would (EIO), and changes nothing in the file. Off in the
// product.
struct FatIoObserver {
    bool (*before)(const char* what /* "write" or "flush" */, std::uint64_t offset, std::size_t size) = nullptr;
};
void fat_set_io_observer(FatIoObserver observer);
