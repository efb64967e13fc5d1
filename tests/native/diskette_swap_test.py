#!/usr/bin/env python3
"""quildo restoring two diskettes through one drive, the second put in at
the second prompt as a user would: the drive's image file rewritten in
place, another image renamed over it, a folder's files replaced with the
folder's time set back, or a read-only loop device whose medium changes
(LOOP_CHANGE_FD, the kernel's own model of a diskette change); and a loop
device that holds nothing when the run starts, the first diskette put in
at the first prompt. Both
diskettes hold SAME.TXT, of other sizes and in other clusters: what the
second one's copy gives must be its own bytes. Each row runs quildo once,
keys from a pipe, and compares the exit status, standard error and the
files restored into D:.

    diskette_swap_test.py --list
    diskette_swap_test.py ROW QUILDO
"""
import fcntl
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

import row_main

LOOP_CHANGE_FD = 0x4C06

# Other sizes on each diskette, so that their FATs and directories differ.
DISK1 = {"ONE.TXT": b"one " * 700, "SAME.TXT": b"first " * 900}
DISK2 = {"TWO.TXT": b"two " * 1900, "SAME.TXT": b"second " * 1400}
RESTORED = {"ONE.TXT": DISK1["ONE.TXT"], "TWO.TXT": DISK2["TWO.TXT"],
            "SAME.TXT": DISK2["SAME.TXT"]}


def make_image(path, files):
    subprocess.run(["mformat", "-C", "-i", path, "-f", "360", "::"],
                   check=True, capture_output=True)
    for name, content in files.items():
        part = path + ".part"
        with open(part, "wb") as f:
            f.write(content)
        subprocess.run(["mcopy", "-i", path, part, "::" + name], check=True,
                       capture_output=True)
        os.remove(part)


def write_files(folder, files):
    for name, content in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(content)


class Drive:
    """What B: is, and how its second diskette goes in."""

    def __init__(self, root):
        self.root = root
        self.disk1 = os.path.join(root, "disk1.img")
        self.disk2 = os.path.join(root, "disk2.img")
        make_image(self.disk1, DISK1)
        make_image(self.disk2, DISK2)
        self.loop = None

    def close(self):
        if self.loop:
            subprocess.run(["losetup", "-d", self.loop], capture_output=True)


def image_file(d):
    d.drive = os.path.join(d.root, "b.img")
    shutil.copyfile(d.disk1, d.drive)
    return d.drive


def rewrite_in_place(d):
    with open(d.disk2, "rb") as f, open(d.drive, "r+b") as out:
        out.write(f.read())
        out.truncate()


def rename_over(d):
    shutil.copyfile(d.disk2, d.drive + ".new")
    os.rename(d.drive + ".new", d.drive)


# The fixed time of the folder: a FAT mount point's root keeps none of its
# own, so that another diskette mounted there shows the same.
FOLDER_TIME = 946684800  # 2000-01-01


def folder(d):
    d.drive = os.path.join(d.root, "b")
    os.makedirs(d.drive)
    write_files(d.drive, DISK1)
    os.utime(d.drive, (FOLDER_TIME, FOLDER_TIME))
    time.sleep(0.1)  # past the host's coarse clock: a first reading it trusts
    return d.drive


def replace_files_keeping_time(d):
    for name in os.listdir(d.drive):
        os.remove(os.path.join(d.drive, name))
    write_files(d.drive, DISK2)
    os.utime(d.drive, (FOLDER_TIME, FOLDER_TIME))


def loop_device(d):
    done = subprocess.run(["losetup", "-r", "-f", "--show", d.disk1],
                          capture_output=True, text=True)
    if done.returncode != 0:
        raise RuntimeError("a read-only loop device cannot be made here "
                           "(it needs root and /dev/loop*): " +
                           done.stderr.strip())
    d.loop = done.stdout.strip()
    return d.loop


def empty_loop_device(d):
    done = subprocess.run(["losetup", "-f"], capture_output=True, text=True)
    if done.returncode != 0:
        raise RuntimeError("no free loop device here (it needs root and "
                           "/dev/loop*): " + done.stderr.strip())
    d.loop = done.stdout.strip()
    return d.loop


def attach_first_diskette(d):
    subprocess.run(["losetup", "-r", d.loop, d.disk1], check=True,
                   capture_output=True)


def change_loop_medium(d):
    loop = os.open(d.loop, os.O_RDONLY)
    new = os.open(d.disk2, os.O_RDONLY)
    try:
        fcntl.ioctl(loop, LOOP_CHANGE_FD, new)
    finally:
        os.close(new)
        os.close(loop)


def nothing(d):
    pass


# What B: is, what happens at the first prompt and at the second.
ROWS = {
    "image_rewritten_in_place": (image_file, nothing, rewrite_in_place),
    "image_renamed_over": (image_file, nothing, rename_over),
    "folder_files_replaced": (folder, nothing, replace_files_keeping_time),
    "loop_device_medium_changed": (loop_device, nothing, change_loop_medium),
    "loop_device_empty_at_start": (empty_loop_device, attach_first_diskette,
                                   change_loop_medium),
}


def read_until(stream, text, timeout):
    """What stream gives until it has given text; None at a time-out."""
    got = b""
    end = time.monotonic() + timeout
    while text not in got:
        left = end - time.monotonic()
        if left <= 0 or not select.select([stream], [], [], left)[0]:
            return None
        chunk = os.read(stream.fileno(), 4096)
        if not chunk:
            return None
        got += chunk
    return got


def run_row(quildo, r):
    make_drive, first_diskette, second_diskette = r
    root = tempfile.mkdtemp(prefix="quildo-swap-")
    d = None
    try:
        c, dest = os.path.join(root, "c"), os.path.join(root, "d")
        os.makedirs(c)
        os.makedirs(dest)
        write_files(c, {"QUILDO.CFG": b"DISK1.LST\r\nDISK2.LST\r\n",
                        "DISK1.LST": b"one\r\nONE.TXT\r\nSAME.TXT\r\n",
                        "DISK2.LST": b"two\r\nTWO.TXT\r\nSAME.TXT\r\n"})
        d = Drive(root)
        try:
            drive = make_drive(d)
        except RuntimeError as e:
            return [str(e)]
        env = row_main.environment()
        env.update(QUILDO_DRIVE_B=drive, QUILDO_DRIVE_D=dest)
        run = subprocess.Popen([quildo, "-q", "B:", "D:\\"], env=env, cwd=c,
                               stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
        for prompt, put_in in ((b"Insert DISK1", first_diskette),
                               (b"Insert DISK2", second_diskette)):
            if read_until(run.stdout, prompt, 30) is None:
                run.kill()
                err = run.communicate()[1]
                return ["no prompt %r came; stderr %r" % (prompt, err)]
            put_in(d)
            run.stdin.write(b"\r")
            run.stdin.flush()
        out, err = run.communicate(timeout=30)
        done = subprocess.CompletedProcess(run.args, run.returncode, out, err)
        # The second diskette's SAME.TXT replaces the first one's, as the
        # catalogue asks, and the run says so.
        faults = row_main.ending_faults(
            done, 0, ["quildo: B:SAME.TXT replaced SAME.TXT, restored from "
                      "DISK1 line 3"])
        got = {n: open(os.path.join(dest, n), "rb").read()
               for n in os.listdir(dest)}
        if sorted(got) != sorted(RESTORED):
            faults.append("D: holds %r, want %r" % (sorted(got),
                                                    sorted(RESTORED)))
        for name in set(got) & set(RESTORED):
            if got[name] != RESTORED[name]:
                faults.append("%s restored with other bytes" % name)
        return faults
    finally:
        if d:
            d.close()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(row_main.main(ROWS, run_row))
