#!/usr/bin/env python3
"""The slips everyone makes on a first restore, each caught before the
first prompt: the command line's drives swapped, a diskette image as the
destination, an unknown option, a bad line in the last disk list, a list
in LF, an empty last line of QUILDO.CFG. Each row runs quildo on a fresh
copy of the sample set, keys from a pipe, and compares the exit status and
standard error, and that no file anywhere in the set changed: nothing
copied, the diskettes untouched.

    slips_test.py --list
    slips_test.py ROW QUILDO
"""
import os
import shutil
import subprocess
import sys
import tempfile

import row_main

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLE = os.path.join(HERE, "sample")


def image_as_d(root):
    d = os.path.join(root, "d.img")
    subprocess.run(["mformat", "-C", "-i", d, "-f", "1440", "::"], check=True,
                   capture_output=True)
    return {"QUILDO_DRIVE_D": d}


def row(args, stderr, files=None, drives=None):
    """files: written below the set's root before the run; drives: a
    function of the root giving variables beside B: and D:."""
    return dict(args=args, stderr=stderr, files=files or {},
                drives=drives or (lambda root: {}))


ROWS = {
    "drives_swapped": row(
        ["D:", "B:\\"],
        ["quildo: B: is a diskette drive, which QUILDO never writes: "
         "restore onto a folder drive such as D:"]),
    "destination_on_the_source": row(
        ["B:", "B:\\OLD"],
        ["quildo: B: is the drive of the diskettes, which QUILDO never "
         "writes: restore onto a folder drive such as D:"]),
    "image_as_destination": row(
        ["B:", "D:\\"],
        ["quildo: D: is a diskette image, which QUILDO does not write: map "
         "D: to a folder"], drives=image_as_d),
    "unknown_option": row(
        ["-Q", "B:", "D:\\FILES"],
        ["quildo: unknown option -Q: see quildo --help"]),
    "bad_line_in_the_last_list": row(
        ["B:", "D:\\FILES"],
        ["quildo: C:\\DISK2.LST line 3: \"A|B\" cannot name a file: a "
         "character that no DOS file name holds"],
        files={"c/DISK2.LST": b"Disk two\r\nBUDGET.CSV\r\nA|B\r\n"}),
    "last_list_in_lf": row(
        ["B:", "D:\\FILES"],
        ["quildo: C:\\DISK2.LST line 1: its lines end in LF alone, but "
         "QUILDO reads DOS text files, whose lines end in CR LF: convert it "
         "with unix2dos, or sed -i 's/$/\\r/'"],
        files={"c/DISK2.LST": b"Disk two\nBUDGET.CSV\n"}),
    "empty_last_line_of_the_configuration": row(
        ["B:", "D:\\FILES"],
        ["quildo: C:\\QUILDO.CFG line 3: \"\" is no DOS name of a disk list "
         "file"],
        files={"c/QUILDO.CFG": b"DISK1.LST\r\nDISK2.LST\r\n\r\n"}),
}


def run_row(quildo, r):
    root = tempfile.mkdtemp(prefix="quildo-slips-")
    try:
        shutil.copytree(SAMPLE, root, dirs_exist_ok=True)
        for name, data in r["files"].items():
            with open(os.path.join(root, name), "wb") as f:
                f.write(data)
        env = row_main.environment()
        env.update(QUILDO_DRIVE_B=os.path.join(root, "b"), QUILDO_DRIVE_D=root)
        env.update(r["drives"](root))
        before = row_main.tree(root)
        done = subprocess.run([quildo, *r["args"]], env=env,
                              cwd=os.path.join(root, "c"), input=b"\r" * 8,
                              capture_output=True, timeout=60)
        faults = row_main.ending_faults(done, 1, r["stderr"])
        if done.stdout:
            faults.append("the program ran: stdout %r" % done.stdout[:80])
        after = row_main.tree(root)
        if after != before:
            changed = sorted(set(after.items()) ^ set(before.items()))
            faults.append("files changed: %r" % changed)
        return faults
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(row_main.main(ROWS, run_row))
