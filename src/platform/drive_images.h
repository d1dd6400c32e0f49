// Drives that are FAT volumes inside disk-image files: opening them when the
// drive map is made, the path inside the volume that an MS-DOS path names,
// and what --list and the messages say about them. Only the drive layer
// includes this header; nothing above it knows which kind a drive is.
#pragma once

#include <string>

struct FatVolume;
struct DriveMap;

// A path on an image drive: the drive, its volume (nullptr when the drive is
// not ready) and the names inside the volume joined by '\' ("" the root).
struct ImageName {
    int drive = 0;
    FatVolume* volume = nullptr;
    std::string inside;
};

bool drive_is_image(int drive);
// The image name of an MS-DOS path on an image drive; false when the path
// is on no image drive, climbs past the root or the drive is not ready.
bool image_name_of(const char* path, ImageName& name);

// Opens the volume of every image drive of the map; a drive whose image is
// damaged or missing stays mapped but not ready, with the reason in its
// problem. Writable unless the image file is not writable for us (then the
// drive is write-protected).
void open_drive_images(DriveMap& drives);
// Closes the volume of every image drive of the map (a map that is replaced).
void close_drive_images(DriveMap& drives);
// Closes and opens them again: after a host program may have changed an
// image behind the drive layer's back.
void reopen_drive_images();
void reopen_drive_image(int drive);
// The host directory a program started on the drive works in: a directory
// drive's root, or the directory that holds the drive's image.
std::string drive_host_directory(const DriveMap& drives, int drive);
// "HDI, PC-98 partition 1 of 2, FAT16, 512-byte sectors", or the problem
// of a drive that is not ready.
std::string describe_image_drive(int drive);
