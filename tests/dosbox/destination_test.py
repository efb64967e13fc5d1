#!/usr/bin/env python3
"""QUILDO.COM under DOSBox restoring into destinations where no date tells
a copy from the file that was there: a 1.44 MB FAT image made by mkfs.fat,
mounted with imgmount, whose driver dates a new file 1980-00-00 0:00 and
keeps the date of a file it writes over (empty, too small for the set's
last file, an older, shorter file in the way; an older file of the same
size, which the driver leaves with its size, date and time, is the one
case no look at the directory can tell from a file COPY left); and a
folder drive holding a read-only file that COPY cannot replace (dated
within the run's minute, or already a copy with the source's size and
date). run-scenario makes each run from a scenario made here, DOSBox as
nobody for the folder rows, since root writes any file. Each row compares
the exit code, the redirected output, which names every file not restored,
and the files of D:\\FILES, read back from the image with mtools.

    destination_test.py --list
    destination_test.py ROW PROGRAMS OUTPUT
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

# The row tables' command line, shared with the terminal's tables.
sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "native"))
import row_main  # noqa: E402

HERE = Path(__file__).resolve().parent
SOURCE_TIME = 770365330  # 1994-05-31 06:22:10 UTC
OLD_TIME = 946684800     # 2000-01-01
SOURCE = {"A.TXT": b"the first file\r\n",
          "B.TXT": bytes(i * 7 % 251 for i in range(3000)),
          "C.DAT": bytes(i * 13 % 241 for i in range(2048))}
OLD_A = b"an older copy!\r\n"  # as long as A.TXT
OLDER = b"older\r\n"
# Free on the image when the copies start: A.TXT (one 512-byte cluster) and
# B.TXT (six) fit, C.DAT (four) does not.
ROOM_FOR_TWO = 4096

PROMPT = "Insert DISK1 in Drive B: and Press a key when ready.\r\n" \
         "<ESC> Quits.\r\n"
COPYING = "    Copying B:%-13sto D:\\FILES\r\n"
NOT_RESTORED = "    Not restored: B:%s\r\n"


def just_now():
    """A date that the clock rule takes for a copy's: no older than DOS's
    clock when the copies start. A file written just before the run is so
    only when written in the same two seconds (DOS dates go in 2 s steps);
    a minute ahead makes that certain."""
    return int(time.time()) + 60


ROWS = {
    # Every copy dated 1980-00-00 0:00 by DOSBox's FAT driver is restored.
    "image_every_file": dict(
        drive="image", free=None, names=("A.TXT", "B.TXT"), old={}, code=0,
        not_restored=(), files={"A.TXT": SOURCE["A.TXT"],
                                "B.TXT": SOURCE["B.TXT"]}),
    # C.DAT does not fit: DOSBox leaves what fitted of it, and only it is
    # not restored.
    "image_last_file_too_big": dict(
        drive="image", free=ROOM_FOR_TWO, names=("A.TXT", "B.TXT", "C.DAT"),
        old={}, code=3, not_restored=("C.DAT",),
        files={"A.TXT": SOURCE["A.TXT"], "B.TXT": SOURCE["B.TXT"],
               "C.DAT": None}),
    # An older, shorter file is replaced: the driver keeps its date and
    # time, but its size is now the source's.
    "image_shorter_file_replaced": dict(
        drive="image", free=None, names=("A.TXT", "B.TXT"),
        old={"A.TXT": (OLDER, OLD_TIME, False)}, code=0, not_restored=(),
        files={"A.TXT": SOURCE["A.TXT"], "B.TXT": SOURCE["B.TXT"]}),
    # COPY cannot replace the read-only file and says so only into NUL;
    # the file's date is as new as a copy's, but it is the file that was
    # there before.
    "folder_new_read_only_file": dict(
        drive="folder", free=None, names=("A.TXT", "B.TXT"),
        old={"A.TXT": (OLD_A, just_now, True)}, code=3,
        not_restored=("A.TXT",),
        files={"A.TXT": OLD_A, "B.TXT": SOURCE["B.TXT"]}),
    # A read-only file that already holds the source's size and date is
    # the copy, though COPY could not write it.
    "folder_read_only_copy_of_source": dict(
        drive="folder", free=None, names=("A.TXT", "B.TXT"),
        old={"A.TXT": (SOURCE["A.TXT"], SOURCE_TIME, True)}, code=0,
        not_restored=(),
        files={"A.TXT": SOURCE["A.TXT"], "B.TXT": SOURCE["B.TXT"]}),
}


def mtools(*args):
    env = dict(os.environ, TZ="UTC", MTOOLS_SKIP_CHECK="1")
    return subprocess.run(args, check=True, capture_output=True, env=env,
                          text=True).stdout


def write(path, content, when=None, read_only=False):
    path.write_bytes(content)
    if when is not None:
        os.utime(path, (when, when))
    if read_only:
        path.chmod(0o444)


def scenario(root, r):
    """The scenario: the set on B:, the catalogue on C:, D:\\FILES with
    the row's older files when D: is a folder."""
    s = root / "scenario"
    for drive in "bc":
        (s / drive).mkdir(parents=True)
    for name in r["names"]:
        write(s / "b" / name, SOURCE[name], SOURCE_TIME)
    write(s / "c" / "QUILDO.CFG", b"DISK1.LST\r\n")
    write(s / "c" / "DISK1.LST",
          "".join(n + "\r\n" for n in ("Backup 1",) + r["names"]).encode())
    (s / "scenario.txt").write_text("tail= B: D:\\FILES\nkeys=1C0D\n"
                                    "env=COMSPEC=T:\\TESTCMD.COM\n"
                                    "stdout=OUT.TXT\n")
    if r["drive"] == "folder":
        files = s / "d" / "FILES"
        files.mkdir(parents=True)
        for name, (content, when, read_only) in r["old"].items():
            write(files / name, content, when() if callable(when) else when,
                  read_only)
    return s


def image(root, r):
    """A 1.44 MB diskette image from mkfs.fat holding D:\\FILES, the row's
    older files and a filler that leaves the row's free bytes."""
    path = root / "d.img"
    subprocess.run(["mkfs.fat", "-C", str(path), "1440"], check=True,
                   capture_output=True)
    mtools("mmd", "-i", str(path), "::/FILES")
    for name, (content, when, read_only) in r["old"].items():
        write(root / name, content, when)
        mtools("mcopy", "-m", "-i", str(path), str(root / name),
               "::/FILES/" + name)
        if read_only:
            mtools("mattrib", "-i", str(path), "+r", "::/FILES/" + name)
    if r["free"] is not None:
        filler = root / "FILL.DAT"
        filler.write_bytes(bytes(free_bytes(path) - r["free"]))
        mtools("mcopy", "-i", str(path), str(filler), "::/FILL.DAT")
        if free_bytes(path) != r["free"]:
            raise RuntimeError("the filler left %d bytes free, not %d" %
                               (free_bytes(path), r["free"]))
    return path


def free_bytes(path):
    for line in mtools("mdir", "-i", str(path), "::/").splitlines():
        if line.strip().endswith("bytes free"):
            return int(line.replace("bytes free", "").replace(" ", ""))
    raise RuntimeError("mdir names no free bytes")


def files_after(root, output, r):
    """D:\\FILES after the run, as a folder of the host."""
    if r["drive"] == "folder":
        return output / "drives" / "d" / "FILES"
    back = root / "back"
    back.mkdir()
    mtools("mcopy", "-s", "-n", "-i", str(output / "d.img"), "::/FILES",
           str(back))
    return back / "FILES"


def faults_of(root, output, r):
    faults = []
    code = int((output / "exit.txt").read_text())
    if code != r["code"]:
        faults.append("exit code %d, want %d" % (code, r["code"]))
    want = PROMPT + "".join(
        COPYING % n + (NOT_RESTORED % n if n in r["not_restored"] else "")
        for n in r["names"]) + "\r\n"
    stdout = output / "stdout.bin"
    got = stdout.read_bytes().decode("cp437") if stdout.exists() else None
    if got != want:
        faults.append("OUT.TXT holds %r, want %r" % (got, want))
    files = files_after(root, output, r)
    names = sorted(p.name.upper() for p in files.iterdir())
    if names != sorted(r["files"]):
        faults.append("D:\\FILES holds %r, want %r" % (names,
                                                      sorted(r["files"])))
    for name, content in r["files"].items():
        path = files / name
        if not path.exists():
            continue
        if content is None:
            if path.read_bytes() == SOURCE[name]:
                faults.append("%s was copied whole" % name)
        elif path.read_bytes() != content:
            faults.append("%s holds other bytes" % name)
    return faults


def run_row(programs, output, r):
    output = Path(output)
    root = Path(tempfile.mkdtemp(prefix="quildo-dosbox-dest-"))
    try:
        command = [sys.executable, str(HERE / "run-scenario"),
                   "--programs", str(programs)]
        if r["drive"] == "image":
            command += ["--image", "d=%s" % image(root, r)]
        else:
            command.append("--unprivileged")  # root writes read-only files
        command += [str(scenario(root, r)), str(output)]
        if subprocess.run(command).returncode != 0:
            return ["the DOSBox run failed (see %s)" % output]
        return faults_of(root, output, r)
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(row_main.main(ROWS, run_row))
