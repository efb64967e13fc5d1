"""Diskettes for the tests of archive images, made as a user's would be: a
FAT diskette of about 40 files in the root and two directories, made by
mkfs.fat and mcopy, then turned into another format by the tools made for
it: dsktrans (libdsk) for ImageDisk, TeleDisk and CopyQM, zip, gzip, xz and
7z for the containers. Our readers play no part in making them.

ImageDisk files are also rewritten here, record by record, for what a
careful imager records and dsktrans does not write: a sector read with a
data error, and tracks whose sectors pass the head out of order.
"""
import os
import shutil
import subprocess

# 2001-02-03 04:05:06 UTC, the first file's time; every file's differs.
FIRST_TIME = 981173106

# The formats a diskette can be turned into, each by its tool.
FORMATS = ("raw", "imd", "td0", "td0-packed", "cqm", "zip", "imz", "gz",
           "xz", "7z", "zip-imd")
SUFFIX = {"raw": ".IMA", "imd": ".IMD", "td0": ".TD0", "td0-packed": ".TD0",
          "cqm": ".CQM",
          "zip": ".ZIP", "imz": ".IMZ", "gz": ".IMA.gz", "xz": ".IMA.xz",
          "7z": ".7z", "zip-imd": ".ZIP"}


def file_set(kb, tag=b""):
    """The files of a diskette of kb KB: (DOS path, bytes, time), the first
    one copied first so that it starts at the first data cluster. Sizes
    from empty to tens of KB, scaled to the diskette; tag goes into every
    file's bytes, so that two diskettes' files of one name differ."""
    sizes = [0, 1, 511, 512, 513, 1500, 3000, 4096, 7000, 9216, 12000,
             20000, 31000, 45000, 60000]
    scale = kb / 1440
    names = (["REPORT.DOC"] + ["ROOT%02d.TXT" % i for i in range(1, 10)] +
             ["DOCS\\N%02d.TXT" % i for i in range(1, 16)] +
             ["DATA\\T%02d.DAT" % i for i in range(1, 16)])
    files = []
    for i, name in enumerate(names):
        size = 6000 if i == 0 else int(sizes[i % len(sizes)] * scale)
        seed = (name.encode() + tag) * 3
        body = bytes((seed[k % len(seed)] + k // 7) & 0xFF
                     for k in range(size))
        files.append((name, body, FIRST_TIME + i * 3662))
    return files


def _run(command, **kw):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, **kw)


def make_raw(path, kb, files, work):
    """A raw FAT diskette of kb KB at path holding files, copied with their
    times (TZ=UTC, as the runs read them)."""
    env = dict(os.environ, TZ="UTC", MTOOLS_NO_VFAT="1")
    _run(["mkfs.fat", "-C", path, str(kb)], env=env)
    made = set()
    for name, body, when in files:
        part = os.path.join(work, "part")
        with open(part, "wb") as f:
            f.write(body)
        os.utime(part, (when, when))
        folder = name.rpartition("\\")[0]
        if folder and folder not in made:
            _run(["mmd", "-i", path, "::" + folder], env=env)
            made.add(folder)
        _run(["mcopy", "-m", "-i", path, part,
              "::" + name.replace("\\", "/")], env=env)
        os.remove(part)


def boot_fields(raw):
    """The boot sector's numbers a test needs: sector size, sectors a
    cluster, the first sector of the data area, sectors a track, heads."""
    def u16(at):
        return raw[at] | raw[at + 1] << 8
    sector = u16(11)
    data = u16(14) + raw[16] * u16(22) + (u16(17) * 32 + sector - 1) // sector
    return dict(sector=sector, cluster=raw[13], data=data,
                track=u16(24), heads=u16(26))


def first_file_sector(raw_path, k=1):
    """The k-th sector of the first file copied (cluster 2 on): a sector of
    that file alone."""
    with open(raw_path, "rb") as f:
        b = boot_fields(f.read(512))
    return b["data"] + k


def convert(raw_path, fmt, out_path, work, comment=None):
    """raw_path turned into fmt at out_path."""
    if fmt == "raw":
        shutil.copyfile(raw_path, out_path)
    elif fmt == "td0-packed":
        # libdsk writes no advanced compression: the tests' own packer
        # (tests/support, named by QUILDO_TELEDISK_PACK) packs its file.
        plain = os.path.join(work, "PLAIN.TD0")
        convert(raw_path, "td0", plain, work, comment)
        _run([os.environ["QUILDO_TELEDISK_PACK"], plain, out_path])
        os.remove(plain)
        with open(out_path, "rb") as f:
            if f.read(2) != b"td":
                raise SystemExit("%s is not packed" % out_path)
    elif fmt in ("imd", "td0", "cqm"):
        kind = {"imd": "imd", "td0": "tele", "cqm": "copyqm"}[fmt]
        _run(["dsktrans", "-itype", "raw", "-otype", kind] +
             (["-comment", comment] if comment else []) +
             [raw_path, out_path])
    else:
        inner_fmt = "imd" if fmt == "zip-imd" else "raw"
        inner = os.path.join(work, "DISK" + SUFFIX[inner_fmt])
        convert(raw_path, inner_fmt, inner, work, comment)
        if fmt in ("zip", "imz", "zip-imd"):
            _run(["zip", "-j", "-q", out_path, inner])
        elif fmt in ("gz", "xz"):
            with open(out_path, "wb") as f:
                subprocess.run([fmt if fmt == "xz" else "gzip", "-c", inner],
                               check=True, stdout=f)
        elif fmt == "7z":
            _run(["7z", "a", "-bd", out_path, inner])
        os.remove(inner)


# ImageDisk records, read and written back. A track: its five header
# bytes, its sector numbers, its optional cylinder and head maps, and its
# records (type byte and what follows).

def _imd_tracks(b):
    at = b.index(0x1A) + 1
    head, tracks = b[:at], []
    while at < len(b):
        mode, cyl, hd, count, code = b[at:at + 5]
        at += 5
        numbers = b[at:at + count]
        at += count
        maps = []
        for flag in (0x80, 0x40):
            if hd & flag:
                maps.append(b[at:at + count])
                at += count
        records = []
        for _ in range(count):
            kind = b[at]
            length = 0 if kind == 0 else 1 if kind % 2 == 0 else 128 << code
            records.append(b[at:at + 1 + length])
            at += 1 + length
        tracks.append(dict(header=bytes([mode, cyl, hd, count, code]),
                           numbers=list(numbers), maps=maps,
                           records=records))
    return head, tracks


def _imd_bytes(head, tracks):
    out = bytearray(head)
    for t in tracks:
        out += t["header"] + bytes(t["numbers"])
        for m in t["maps"]:
            out += m
        for r in t["records"]:
            out += r
    return bytes(out)


def imd_mark_unreadable(path, sector, track_sectors, heads):
    """The raw image's sector (from 0) recorded as read with a data error:
    its record's type 1 or 2 becomes 5 or 6, its bytes kept."""
    with open(path, "rb") as f:
        head, tracks = _imd_tracks(f.read())
    cyl, rest = divmod(sector, track_sectors * heads)
    hd, number = divmod(rest, track_sectors)
    for t in tracks:
        if t["header"][1] == cyl and t["header"][2] & 0x3F == hd:
            i = t["numbers"].index(number + 1)
            r = t["records"][i]
            t["records"][i] = bytes([r[0] + 4]) + r[1:]
    with open(path, "wb") as f:
        f.write(_imd_bytes(head, tracks))


def td0_mark_unreadable(path, sector, track_sectors, heads):
    """The raw image's sector (from 0) flagged as read with a CRC error in
    a plain TeleDisk file: its sector header's flags gain 02h, its bytes
    kept. The flags are under no check of the file's."""
    with open(path, "rb") as f:
        b = bytearray(f.read())
    cyl, rest = divmod(sector, track_sectors * heads)
    hd, number = divmod(rest, track_sectors)
    at = 12
    if b[7] & 0x80:  # a comment block: 10 bytes, then its text
        at += 10 + int.from_bytes(b[at + 2:at + 4], "little")
    while b[at] != 0xFF:
        count, track_cyl, track_head = b[at], b[at + 1], b[at + 2] & 1
        at += 4
        for _ in range(count):
            if (track_cyl, track_head, b[at + 2]) == (cyl, hd, number + 1):
                b[at + 4] |= 0x02
            flags = b[at + 4]
            at += 6
            if not flags & 0x30:
                at += 2 + int.from_bytes(b[at:at + 2], "little")
    with open(path, "wb") as f:
        f.write(b)


def imd_interleave(path):
    """Each track's sectors in the order a diskette of interleave 2 passes
    them under the head (1, 10, 2, 11, ... of 18), and the tracks from the
    last to the first."""
    with open(path, "rb") as f:
        head, tracks = _imd_tracks(f.read())
    for t in tracks:
        # Place k of the track holds the record order[k]: 0, 9, 1, 10, ...
        # of 18, so that each sector lies two places after the one before.
        n = len(t["numbers"])
        half = (n + 1) // 2
        order = [i for k in range(half) for i in (k, k + half) if i < n]
        t["numbers"] = [t["numbers"][i] for i in order]
        t["maps"] = [bytes(m[i] for i in order) for m in t["maps"]]
        t["records"] = [t["records"][i] for i in order]
    tracks.reverse()
    with open(path, "wb") as f:
        f.write(_imd_bytes(head, tracks))
