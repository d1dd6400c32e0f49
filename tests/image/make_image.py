#!/usr/bin/env python3
"""Makes and checks disk images for the image tests, independently of the
program's own FAT code: written from the published layouts (FAT boot sector,
PC-98 partition table, IBM master boot record, FDI/HDI/NHD headers).

    make_image.py kind NAME FILE     build an image of a kind; prints the
                                     byte offset of each FAT volume
    make_image.py extract FILE OFFSET OUT  the volume at OFFSET alone, for
                                     fsck.fat
    make_image.py check FILE OFFSET  consistency of the volume at OFFSET:
                                     prints one line per finding; exit 1 when
                                     anything but lost clusters or differing
                                     FAT copies is found

mkfs.fat makes the volumes it can (512 to 4096-byte sectors); this script
formats the 256-byte ones, writes partition tables and headers."""
import os
import struct
import subprocess
import sys


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def mkfs(path, fat, sector, offset_bytes=0, sectors=None, extra=()):
    args = ["mkfs.fat", "-F", str(fat), "-S", str(sector)]
    if offset_bytes:
        args += ["--offset", str(offset_bytes // sector)]
    args += list(extra) + [path]
    if sectors is not None:
        # mkfs.fat takes the count of 1024-byte blocks
        args.append(str(sectors * sector // 1024))
    run(*args)


def format_volume(path, offset, sector, total, fat_bits, per_cluster, root_entries=128, fats=2):
    """Writes an empty FAT volume of total sectors at byte offset."""
    reserved = 1
    root_sectors = (root_entries * 32 + sector - 1) // sector
    per_fat = 1
    while True:
        data = total - reserved - fats * per_fat - root_sectors
        clusters = data // per_cluster
        need = ((clusters + 2) * fat_bits + 7) // 8
        if need <= per_fat * sector:
            break
        per_fat += 1
    if (fat_bits == 12) != (clusters < 4085):
        raise SystemExit("cluster count %d does not fit FAT%d" % (clusters, fat_bits))
    boot = bytearray(sector)
    boot[0:3] = b"\xEB\x3C\x90"
    boot[3:11] = b"TESTMAKE"
    struct.pack_into("<HBHBHHBHHHIIBBBI11s8s", boot, 11, sector, per_cluster, reserved, fats, root_entries,
                     total if total < 65536 else 0, 0xF8, per_fat, 32, 8, 0, total if total >= 65536 else 0,
                     0x80, 0, 0x29, 0x12345678, b"NO NAME    ", b"FAT%d   " % fat_bits)
    fat = bytearray(per_fat * sector)
    if fat_bits == 12:
        fat[0:3] = b"\xF8\xFF\xFF"
    else:
        fat[0:4] = b"\xF8\xFF\xFF\xFF"
    with open(path, "r+b") as f:
        f.seek(offset)
        f.write(boot + bytes(sector * (reserved - 1)))
        for _ in range(fats):
            f.write(fat)
        f.write(bytes(root_sectors * sector))


def sized(path, size):
    with open(path, "wb") as f:
        f.truncate(size)


def pc98_table(path, disk_offset, sector, track, heads, partitions):
    """partitions: (start cylinder, end cylinder) each; an IPL stub in sector 0."""
    table = bytearray(sector)
    for i, (start, end) in enumerate(partitions):
        entry = struct.pack("<BBHIBBHBBH16s", 0x80, 0xA1, 0, 0, 0, 0, start, 0, 0, end,
                            b"MS-DOS 6.20     ")
        table[32 * i:32 * i + 32] = entry
    with open(path, "r+b") as f:
        f.seek(disk_offset)
        f.write(b"\xEB\x0A\x90\x90IPL1" + bytes(sector - 8))
        f.write(table)
    return [disk_offset + start * heads * track * sector for start, _ in partitions]


def ibm_mbr(path, partitions):
    """partitions: (type, first LBA, sector count) each."""
    record = bytearray(512)
    record[0:3] = b"\xFA\x33\xC0"
    for i, (kind, first, count) in enumerate(partitions):
        struct.pack_into("<B3sB3sII", record, 446 + 16 * i, 0, b"\0\0\0", kind, b"\0\0\0", first, count)
    record[510:512] = b"\x55\xAA"
    with open(path, "r+b") as f:
        f.write(record)


def header(kind, path, sector, track, heads, cylinders, disk_type=0):
    """Puts a FDI/HDI (4096 bytes) or NHD (512 bytes) header before the disk in path."""
    data = open(path, "rb").read()
    assert len(data) == sector * track * heads * cylinders
    if kind == "nhd":
        head = bytearray(512)
        head[0:16] = b"T98HDDIMAGE.R0\0\0"
        struct.pack_into("<IIHHH", head, 0x110, 512, cylinders, heads, track, sector)
    else:
        head = bytearray(4096)
        struct.pack_into("<8I", head, 0, 0, disk_type, 4096, len(data), sector, track, heads, cylinders)
    with open(path, "wb") as f:
        f.write(head + data)
    return len(head)


def pc98_disk(path, sector, track, heads, cylinders, partitions, fats, container=None):
    """A PC-98 hard disk: table, volumes (mkfs.fat, or this script for 256-byte sectors), container."""
    sized(path, sector * track * heads * cylinders)
    offsets = pc98_table(path, 0, sector, track, heads, [(s, e) for s, e in partitions])
    for (start, end), offset, fat in zip(partitions, offsets, fats):
        total = (end + 1 - start) * heads * track
        if sector == 256:
            format_volume(path, offset, sector, total, fat, 4 if fat == 12 else 1)
        else:
            mkfs(path, fat, sector, offset, total, extra=("-s", "1") if fat == 16 and total < 65536 else ())
    shift = header(container, path, sector, track, heads, cylinders) if container else 0
    return [o + shift for o in offsets]


def make_kind(name, path):
    if os.path.exists(path):
        os.remove(path)
    if name == "floppy_1440":
        run("mkfs.fat", "-C", "-F", "12", path, "1440")
        return [0]
    if name in ("pc98_2hd", "pc98_2hd_fdi"):
        sized(path, 1261568)
        run("mkfs.fat", "-F", "12", "-S", "1024", "-s", "1", "-f", "2", "-r", "192", path)
        if name.endswith("fdi"):
            return [header("fdi", path, 1024, 8, 2, 77, 0x90)]
        return [0]
    if name == "superfloppy_fat16_2048":
        sized(path, 24 * 1024 * 1024)
        mkfs(path, 16, 2048, extra=("-s", "1"))
        return [0]
    if name == "superfloppy_fat16_4096":
        sized(path, 48 * 1024 * 1024)
        mkfs(path, 16, 4096, extra=("-s", "1"))
        return [0]
    if name == "floppy_256":
        sized(path, 256 * 2400)
        format_volume(path, 0, 256, 2400, 12, 2)
        return [0]
    if name == "ibm_two_partitions":
        sized(path, 40 * 1024 * 1024)
        ibm_mbr(path, [(0x01, 2048, 8192), (0x06, 10240, 40 * 2048 - 10240)])
        mkfs(path, 12, 512, 2048 * 512, 8192)
        mkfs(path, 16, 512, 10240 * 512, 40 * 2048 - 10240)
        return [2048 * 512, 10240 * 512]
    if name == "raw_pc98":
        return pc98_disk(path, 512, 17, 8, 300, [(1, 299)], [16])
    if name == "hdi_pc98_512":
        return pc98_disk(path, 512, 17, 8, 80, [(1, 79)], [16], "hdi")
    if name == "hdi_pc98_256":
        return pc98_disk(path, 256, 33, 8, 40, [(1, 39)], [16], "hdi")
    if name == "nhd_two_partitions":
        return pc98_disk(path, 512, 17, 8, 400, [(1, 60), (61, 399)], [12, 16], "nhd")
    if name == "hdi_64mb":
        return pc98_disk(path, 512, 17, 8, 964, [(1, 963)], [16], "hdi")
    raise SystemExit("unknown kind " + name)


def check(path, offset):
    """Findings of the volume at offset: FAT copies, chains, cross-links, sizes, lost clusters."""
    f = open(path, "rb")
    f.seek(offset)
    boot = f.read(64)
    sector, per_cluster, reserved, fats, root_entries, total16, _, per_fat = struct.unpack_from("<HBHBHHBH", boot, 11)
    total = total16 or struct.unpack_from("<I", boot, 32)[0]
    root_start = reserved + fats * per_fat
    root_sectors = (root_entries * 32 + sector - 1) // sector
    data_start = root_start + root_sectors
    clusters = (total - data_start) // per_cluster
    bits = 12 if clusters < 4085 else 16
    cluster_bytes = sector * per_cluster

    def read(at, size):
        f.seek(offset + at)
        return f.read(size)

    copies = [read((reserved + i * per_fat) * sector, per_fat * sector) for i in range(fats)]
    findings, serious = [], []
    used = (((clusters + 2) * bits) + 7) // 8
    if any(c[:used] != copies[0][:used] for c in copies):
        findings.append("FAT copies differ")
    fat = copies[0]

    if bits == 16:
        entries = list(struct.unpack_from("<%dH" % (clusters + 2), fat))
    else:
        entries = []
        for n in range(clusters + 2):
            v = fat[n + n // 2] | fat[n + n // 2 + 1] << 8
            entries.append(v >> 4 if n & 1 else v & 0xFFF)

    def entry(n):
        return entries[n]

    end_mark = 0xFF8 if bits == 12 else 0xFFF8
    owner = {}

    def chain(first, who):
        out = []
        c = first
        while True:
            if c < 2 or c >= clusters + 2:
                serious.append("%s: chain leaves the volume at %d" % (who, c))
                return out
            if c in owner:
                serious.append("%s: cluster %d %s" % (who, c, "loops" if owner[c] == who else
                                                     "cross-linked with " + owner[c]))
                return out
            owner[c] = who
            out.append(c)
            n = entry(c)
            if n >= end_mark:
                return out
            if n == 0:
                serious.append("%s: chain runs into free cluster %d" % (who, c))
                return out
            c = n

    def walk(raw, where):
        for i in range(0, len(raw), 32):
            e = raw[i:i + 32]
            if e[0] == 0:
                return
            if e[0] == 0xE5 or e[11] == 0x0F or e[11] & 0x08:
                continue
            name = e[0:11].decode("latin-1")
            if name in (".          ", "..         "):
                continue
            first = struct.unpack_from("<H", e, 26)[0]
            size = struct.unpack_from("<I", e, 28)[0]
            who = where + "/" + name.strip()
            if e[11] & 0x10:
                sub = chain(first, who)
                walk(b"".join(read((data_start + (c - 2) * per_cluster) * sector, cluster_bytes) for c in sub),
                     who)
            else:
                got = chain(first, who) if first else []
                if len(got) != (size + cluster_bytes - 1) // cluster_bytes:
                    serious.append("%s: %d clusters for %d bytes" % (who, len(got), size))

    walk(read(root_start * sector, root_sectors * sector), "")
    lost = sum(1 for c in range(2, clusters + 2) if entry(c) != 0 and c not in owner)
    if lost:
        findings.append("%d lost clusters" % lost)
    for line in findings + serious:
        print(line)
    return 1 if serious else 0


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "kind":
        print(" ".join(str(o) for o in make_kind(sys.argv[2], sys.argv[3])))
        return 0
    if len(sys.argv) == 5 and sys.argv[1] == "extract":
        with open(sys.argv[2], "rb") as f:
            f.seek(int(sys.argv[3]))
            boot = f.read(64)
            sector = struct.unpack_from("<H", boot, 11)[0]
            total = struct.unpack_from("<H", boot, 19)[0] or struct.unpack_from("<I", boot, 32)[0]
            f.seek(int(sys.argv[3]))
            with open(sys.argv[4], "wb") as out:
                out.write(f.read(sector * total))
        return 0
    if len(sys.argv) == 4 and sys.argv[1] == "check":
        return check(sys.argv[2], int(sys.argv[3]))
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
