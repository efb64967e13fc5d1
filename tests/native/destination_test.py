#!/usr/bin/env python3
"""quildo restoring the sample set into destinations as users have them: a
FAT file system (a USB stick, mounted through fusefat: no Unix modes, no
unnamed temporary files), a full one, a folder its user cannot
write, a folder that holds an older or a recent read-only file of the same
name and size, a folder that holds an older file under a long name, and a folder
where a stopped run left a temporary file; and from a FAT diskette whose
file has a long name, listed by its short name. Each row
compares the exit status, standard error (where it names why each copy
failed), the files of D: (bytes, and the date each copy keeps: its
source's, to the even second) and that an older file stays as it was.

    destination_test.py --list
    destination_test.py ROW QUILDO
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import row_main

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLE = os.path.join(HERE, "sample")
FILES = ("README.TXT", "LETTER.TXT", "BUDGET.CSV")
SOURCE_TIME = 770365331  # 1994-05-31 06:22:11 UTC: an odd second
OLD_TIME = 978350400     # 2001-01-01
# A minute ahead of the run: no older than any clock the check could read.
RECENT_TIME = int(time.time()) + 60


def fat_mount(d):
    """D: a FAT file system."""
    image = os.path.join(d.root, "stick.img")
    subprocess.run(["mkfs.fat", "-C", image, "1440"], check=True,
                   capture_output=True)
    d.cleanup.append(row_main.fusefat_mount(image, d.dest))


# LETTER.TXT under a long name, which shows as its short name. A row's
# sources name the file on B: that a file of D: was restored from.
LONG_NAME, SHORT_NAME = "Letter to the Bank.txt", "LETTER~1.TXT"


def letter_by_long_name(d):
    """B: holds LETTER.TXT as LONG_NAME, which DISK1.LST names SHORT_NAME."""
    b = os.path.join(d.root, "b")
    os.rename(os.path.join(b, "LETTER.TXT"), os.path.join(b, LONG_NAME))
    listing = os.path.join(d.root, "c", "DISK1.LST")
    with open(listing, "rb") as f:
        text = f.read()
    with open(listing, "wb") as f:
        f.write(text.replace(b"LETTER.TXT", SHORT_NAME.encode()))


def fat_diskette_with_a_long_name(d):
    """B: a FAT diskette (fusefat) made by mtools, whose short name for
    LONG_NAME is SHORT_NAME. fusefat does not give the volume's short
    names as the kernel's FAT driver does: B: shows its alias, which is
    the same name."""
    letter_by_long_name(d)
    b = os.path.join(d.root, "b")
    image = os.path.join(d.root, "diskette.img")
    subprocess.run(["mkfs.fat", "-C", image, "1440"], check=True,
                   capture_output=True)
    for name in sorted(os.listdir(b)):
        subprocess.run(["mcopy", "-m", "-i", image, os.path.join(b, name),
                        "::" + name], check=True, capture_output=True)
        os.remove(os.path.join(b, name))
    listed = subprocess.run(["mdir", "-i", image, "::"], check=True,
                            capture_output=True, text=True).stdout
    if "LETTER~1 TXT" not in listed:
        raise RuntimeError("mtools named %s otherwise: %s" % (LONG_NAME,
                                                              listed))
    d.cleanup.append(row_main.fusefat_mount(image, b))


def older_file_under_a_long_name(d):
    letter_by_long_name(d)
    path = os.path.join(d.dest, LONG_NAME)
    with open(path, "wb") as f:
        f.write(b"old")
    os.utime(path, (OLD_TIME, OLD_TIME))


def full_file_system(d):
    """D: a small file system (tmpfs) filled to its last block, an older
    README.TXT on it: no room for the copy beside it."""
    d.cleanup.append(row_main.mount_small_file_system(d.dest))
    older_file(d)
    row_main.fill_up(d.dest)


def folder_not_writable(d):
    """D: a folder its user cannot write, an older README.TXT in it; the
    run as nobody, since root writes any folder."""
    older_file(d)
    os.chmod(d.dest, 0o555)
    for folder, dirs, files in os.walk(d.root):
        os.chmod(folder, 0o755 if folder != d.dest else 0o555)
        for name in files:
            os.chmod(os.path.join(folder, name), 0o644)
    if os.geteuid() == 0:
        d.run_as = ["setpriv", "--reuid=nobody", "--regid=nogroup",
                    "--clear-groups"]


def older_file(d, when=OLD_TIME):
    path = os.path.join(d.dest, "README.TXT")
    with open(os.path.join(d.root, "b", "README.TXT"), "rb") as f:
        size = len(f.read())
    with open(path, "wb") as f:
        f.write(b"o" * size)
    os.utime(path, (when, when))


def older_read_only_file(d):
    older_file(d)
    os.chmod(os.path.join(d.dest, "README.TXT"), 0o444)


def recent_read_only_file(d):
    older_file(d, RECENT_TIME)
    os.chmod(os.path.join(d.dest, "README.TXT"), 0o444)


def leftover_of_a_stopped_run(d):
    gone = subprocess.Popen(["true"])
    gone.wait()
    d.leftover = os.path.join(d.dest, ".quildo-%d-0" % gone.pid)
    for name in (d.leftover, os.path.join(d.dest, ".quildo-notes")):
        with open(name, "wb") as f:
            f.write(b"half")


ROWS = {
    "fat_file_system": dict(make=fat_mount, status=0, stderr=[],
                            restored=FILES, kept={}),
    "fat_diskette_with_a_long_name": dict(
        make=fat_diskette_with_a_long_name, status=0, stderr=[],
        restored=("README.TXT", SHORT_NAME, "BUDGET.CSV"), kept={},
        sources={SHORT_NAME: LONG_NAME}),
    # The copy onto the alias replaces the file it stands for.
    "older_file_under_a_long_name": dict(
        make=older_file_under_a_long_name, status=0, stderr=[],
        restored=("README.TXT", LONG_NAME, "BUDGET.CSV"), kept={},
        sources={LONG_NAME: LONG_NAME}),
    "older_read_only_file_in_the_way": dict(
        make=older_read_only_file, status=3,
        stderr=["quildo: not restored: B:README.TXT: D:\\README.TXT: "
                "read-only, so the copy could not replace it",
                "quildo: 1 entry not restored"],
        restored=("LETTER.TXT", "BUDGET.CSV"),
        kept={"README.TXT": OLD_TIME}),
    # As new as a copy, but the file that was there before it.
    "recent_read_only_file_in_the_way": dict(
        make=recent_read_only_file, status=3,
        stderr=["quildo: not restored: B:README.TXT: D:\\README.TXT: "
                "read-only, so the copy could not replace it",
                "quildo: 1 entry not restored"],
        restored=("LETTER.TXT", "BUDGET.CSV"),
        kept={"README.TXT": RECENT_TIME}),
    "full_file_system": dict(
        make=full_file_system, status=3,
        stderr=["quildo: not restored: B:%s: D:\\%s: D: is full (No space "
                "left on device)" % (n, n) for n in FILES] +
               ["quildo: 3 entries not restored"],
        restored=(), kept={"README.TXT": OLD_TIME, "FILL.BIN": None}),
    "folder_not_writable": dict(
        make=folder_not_writable, status=3,
        stderr=["quildo: not restored: B:%s: D:\\%s: D: refused the write "
                "(Permission denied)" % (n, n) for n in FILES] +
               ["quildo: 3 entries not restored"],
        restored=(), kept={"README.TXT": OLD_TIME}),
    "leftover_of_a_stopped_run": dict(
        make=leftover_of_a_stopped_run, status=0,
        stderr=["quildo: removed {leftover}, a file that a stopped run left "
                "half-written"],
        restored=FILES, kept={".quildo-notes": None}),
}


class Destination:
    def __init__(self, root):
        self.root = root
        self.dest = os.path.join(root, "d")
        os.makedirs(self.dest)
        self.cleanup = []
        self.leftover = ""
        self.run_as = []


def run_row(quildo, r):
    root = tempfile.mkdtemp(prefix="quildo-dest-")
    d = Destination(root)
    try:
        shutil.copytree(SAMPLE, root, dirs_exist_ok=True)
        for name in FILES:
            os.utime(os.path.join(root, "b", name),
                     (SOURCE_TIME, SOURCE_TIME))
        try:
            r["make"](d)
        except RuntimeError as e:
            return [str(e)]
        env = row_main.environment()
        env.update(QUILDO_DRIVE_B=os.path.join(root, "b"),
                   QUILDO_DRIVE_D=d.dest)
        done = subprocess.run(d.run_as + [quildo, "-q", "B:", "D:\\"], env=env,
                              cwd=os.path.join(root, "c"), input=b"\r\r",
                              capture_output=True, timeout=60)
        faults = row_main.ending_faults(
            done, r["status"],
            [line.format(leftover=d.leftover) for line in r["stderr"]])
        got = sorted(os.listdir(d.dest))
        want = sorted(set(r["restored"]) | set(r["kept"]))
        if got != want:
            faults.append("D: holds %r, want %r" % (got, want))
        for name in set(got) & set(r["restored"]):
            path = os.path.join(d.dest, name)
            # Its source on B:, with the date B: shows for it.
            source = os.path.join(root, "b",
                                  r.get("sources", {}).get(name, name))
            with open(path, "rb") as a, open(source, "rb") as b:
                if a.read() != b.read():
                    faults.append("%s restored with other bytes" % name)
            when = int(os.stat(source).st_mtime) // 2 * 2
            if int(os.stat(path).st_mtime) != when:
                faults.append("%s is dated %d, want %d" % (
                    name, os.stat(path).st_mtime, when))
        for name, when in r["kept"].items():
            path = os.path.join(d.dest, name)
            if when and os.path.exists(path) and \
                    int(os.stat(path).st_mtime) != when:
                faults.append("%s was changed" % name)
        return faults
    finally:
        for command in d.cleanup:
            subprocess.run(command, capture_output=True)
        for folder, _, files in os.walk(root):
            os.chmod(folder, 0o755)
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(row_main.main(ROWS, run_row))
