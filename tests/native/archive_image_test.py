#!/usr/bin/env python3
"""quildo restoring from archive images: one table of formats x restores.
Each row makes its diskettes with archive_fixtures (mkfs.fat and mcopy,
then dsktrans or a compressor), runs quildo once with keys from a pipe,
and compares the exit status, standard error, every file restored into
D: (its bytes and its time) and the images' bytes, which no run may
change.

A row needs the readers of its diskettes' formats: --list gives the rows
whose readers are all in READERS, so that a row runs as a ctest once its
readers are in the tree. Any row runs by its name.

    archive_image_test.py --list
    archive_image_test.py ROW QUILDO
"""
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile

import archive_fixtures as fx
import row_main

# The readers in the tree. raw is the table's own check: the same rows
# from raw images.
READERS = ("raw", "imagedisk", "teledisk", "copyqm", "container")
READER_OF = {"raw": "raw", "imd": "imagedisk", "td0": "teledisk",
             "td0-packed": "teledisk",
             "cqm": "copyqm", "zip": "container", "imz": "container",
             "gz": "container", "xz": "container", "7z": "container",
             "zip-imd": "container"}


def disk(fmt, kb=1440, label="DISK1", tag=b"", unreadable=False,
         interleave=False, comment=None):
    """A diskette for the prompt of label, of fmt and kb KB; tag marks its
    files' bytes; unreadable: the second sector of its first file, REPORT.DOC,
    recorded as read with a data error; interleave: its tracks' sectors out
    of order and its tracks from the last (ImageDisk only)."""
    return dict(fmt=fmt, kb=kb, label=label, tag=tag, unreadable=unreadable,
                interleave=interleave, comment=comment)


def row(disks, as_set=False, status=0, lost=()):
    """disks: the diskettes in prompt order; as_set: QUILDO_DISKS_B names
    the folder of their images (each named by its label), else
    QUILDO_DRIVE_B names the one image; lost: the DOS paths of the files
    not restored, each with its line."""
    return dict(disks=disks, as_set=as_set, status=status, lost=list(lost))


def one_of_each(fmt, reader_rows):
    reader_rows[fmt] = row([disk(fmt)])
    reader_rows[fmt + "_720k"] = row([disk(fmt, 720)])


ROWS = {}
for _fmt in fx.FORMATS:
    one_of_each(_fmt, ROWS)
ROWS.update({
    "raw_360k": row([disk("raw", 360)]),
    "imd_360k": row([disk("imd", 360)]),
    "td0_comment": row([disk("td0", comment="backup of 3 May 1991")]),
    "td0-packed_comment": row([disk("td0-packed",
                                    comment="backup of 3 May 1991")]),
    # A sector the image records as unreadable: the file on it alone is
    # not restored, with the line that names the sector.
    "imd_unreadable_sector": row([disk("imd", unreadable=True)], status=3,
                                 lost=["REPORT.DOC"]),
    "imd_360k_unreadable_sector": row([disk("imd", 360, unreadable=True)],
                                      status=3, lost=["REPORT.DOC"]),
    "td0_unreadable_sector": row([disk("td0", unreadable=True)], status=3,
                                 lost=["REPORT.DOC"]),
    "imd_interleaved": row([disk("imd", interleave=True)]),
    # Two prompts through one drive, each image found by its name's stem;
    # both diskettes hold REPORT.DOC, the second one's is restored.
    "imd_set": row([disk("imd", label="DISK1", tag=b"1"),
                    disk("imd", label="DISK2", tag=b"2")], as_set=True),
    "mixed_set": row([disk("td0", label="DISK1", tag=b"1"),
                      disk("imd", label="DISK2", tag=b"2",
                           interleave=True)], as_set=True),
})


def readers_in_tree(r):
    return all(READER_OF[d["fmt"]] in READERS for d in r["disks"])


def make_disk(d, img, work):
    """The image of d in img, named by its label; its files."""
    files = fx.file_set(d["kb"], d["tag"])
    raw = os.path.join(work, d["label"] + ".raw")
    fx.make_raw(raw, d["kb"], files, work)
    path = os.path.join(img, d["label"] + fx.SUFFIX[d["fmt"]])
    fx.convert(raw, d["fmt"], path, work, d["comment"])
    with open(raw, "rb") as f:
        b = fx.boot_fields(f.read(512))
    sector = None
    if d["interleave"]:
        fx.imd_interleave(path)
    if d["unreadable"]:
        sector = fx.first_file_sector(raw)
        mark = (fx.td0_mark_unreadable if d["fmt"] == "td0" else
                fx.imd_mark_unreadable)
        mark(path, sector, b["track"], b["heads"])
    faults = []
    if d["fmt"] == "imd" and (d["interleave"] or d["unreadable"]):
        # libdsk reads the rewritten image back to the same sectors.
        back = os.path.join(work, "back.raw")
        subprocess.run(["dsktrans", "-stubborn", "-itype", "imd", "-otype",
                        "raw", path, back], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if digest(back) != digest(raw):
            faults.append("dsktrans reads %s back to other sectors" % path)
    return path, files, sector, faults


def list_file(label, files):
    return (label.encode() + b"\r\n" +
            b"".join(n.encode() + b"\r\n" for n, _, _ in files))


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def run_row(quildo, r):
    root = tempfile.mkdtemp(prefix="quildo-archive-")
    try:
        img, work = os.path.join(root, "img"), os.path.join(root, "work")
        c, dest = os.path.join(root, "c"), os.path.join(root, "d")
        for folder in (img, work, c, dest):
            os.makedirs(folder)
        faults, want, lines, made = [], {}, [], []
        for n, d in enumerate(r["disks"]):
            path, files, sector, bad = make_disk(d, img, work)
            faults += bad
            made.append(path)
            with open(os.path.join(c, d["label"] + ".LST"), "wb") as f:
                f.write(list_file(d["label"], files))
            for line, (name, body, when) in enumerate(files, 2):
                base = name.rpartition("\\")[2]
                if n > 0 and base in want:
                    lines.append("quildo: B:%s replaced %s, restored from "
                                 "%s line %d" % (name, base, "DISK1", line))
                want[base] = (body, when)
            for name in r["lost"]:
                want.pop(name.rpartition("\\")[2])
                lines.append("quildo: not restored: B:%s: B:\\%s: unreadable "
                             "sector %d of B: (the image records a data "
                             "error)" % (name, name, sector))
        if r["lost"]:
            lines.append("quildo: %d %s not restored" % (
                len(r["lost"]), "entry" if len(r["lost"]) == 1 else
                "entries"))
        with open(os.path.join(c, "QUILDO.CFG"), "wb") as f:
            f.write(b"".join(d["label"].encode() + b".LST\r\n"
                             for d in r["disks"]))
        digests = {p: digest(p) for p in made}
        env = row_main.environment()
        env.update(TZ="UTC", QUILDO_DRIVE_D=dest)
        if r["as_set"]:
            env["QUILDO_DISKS_B"] = img
        else:
            env["QUILDO_DRIVE_B"] = made[0]
        done = subprocess.run([os.path.abspath(quildo), "-q", "B:", "D:\\"], env=env, cwd=c,
                              input=b"\r" * len(r["disks"]),
                              capture_output=True, timeout=60)
        faults += row_main.ending_faults(done, r["status"], lines)
        got = sorted(os.listdir(dest))
        if got != sorted(want):
            faults.append("D: holds %r, want %r" % (got, sorted(want)))
        for name in set(got) & set(want):
            path = os.path.join(dest, name)
            body, when = want[name]
            with open(path, "rb") as f:
                if f.read() != body:
                    faults.append("%s restored with other bytes" % name)
            if int(os.stat(path).st_mtime) != when // 2 * 2:
                faults.append("%s dated %d, want %d" % (
                    name, os.stat(path).st_mtime, when // 2 * 2))
        for path, before in digests.items():
            if digest(path) != before:
                faults.append("the image %s was changed" % path)
        if faults:
            faults.append("stdout was %r" % done.stdout[-400:])
        return faults
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    if sys.argv[1:] == ["--list"]:
        print("\n".join(n for n, r in ROWS.items() if readers_in_tree(r)))
        sys.exit(0)
    sys.exit(row_main.main(ROWS, run_row))
