#!/usr/bin/env python3
"""quildo given what a careless user or a hostile diskette may hold: a
FIFO and a device node among B:'s files, a file on an image far larger
than the memory a run may take, images whose boot sectors claim tables of
hundreds of megabytes, ImageDisk images that claim a diskette of a
gigabyte or are larger than any diskette's. Each row runs quildo once (keys
from a pipe, standard output to a file) through one helper that reports
the exit status, the time and the peak memory of the run, and compares
standard error, the files restored into D: and that the run ended within
its time.

    hostile_input_test.py --list
    hostile_input_test.py ROW QUILDO
"""
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import zipfile
import time

import row_main

SECONDS = 60  # a run that takes longer counts as one that never ends


def fifo_and_device(root):
    b = os.path.join(root, "b")
    os.mkfifo(os.path.join(b, "PIPE.TXT"))
    # A character device node, as /dev/zero is one: it reads without end.
    os.mknod(os.path.join(b, "ZERO.TXT"), 0o666 | 0o020000, os.makedev(1, 5))


LARGE = 300 << 20  # a file of 300 MB
PEAK_KB = 64 << 10  # the memory a run may take, whatever the file's size


def large_file_on_an_image(root):
    """B: a 512 MB FAT16 image (sparse) holding one file of 300 MB."""
    image = os.path.join(root, "big.img")
    subprocess.run(["mkfs.fat", "-C", "-F", "16", image, str(512 << 10)],
                   check=True, capture_output=True)
    with open(image, "r+b") as f:  # as long as its volume, as dd makes one
        boot = f.read(512)
        sectors = int.from_bytes(boot[0x13:0x15], "little") or \
            int.from_bytes(boot[0x20:0x24], "little")
        f.truncate(sectors * int.from_bytes(boot[0x0B:0x0D], "little"))
    part = os.path.join(root, "BIG.DAT")
    with open(part, "wb") as f:
        for i in range(LARGE >> 20):
            f.write(bytes([i & 0xFF]) * (1 << 20))
    subprocess.run(["mcopy", "-i", image, part, "::BIG.DAT"], check=True,
                   capture_output=True)
    shutil.rmtree(os.path.join(root, "b"))
    return {"QUILDO_DRIVE_B": image}


def large_file_onto_an_image(root):
    """The large file of B:'s image to be copied onto D:, a diskette image,
    which QUILDO never writes."""
    drives = large_file_on_an_image(root)
    d = os.path.join(root, "d.img")
    subprocess.run(["mformat", "-C", "-i", d, "-f", "1440", "::"], check=True,
                   capture_output=True)
    drives["QUILDO_DRIVE_D"] = d
    return drives


def huge_fat_images(root):
    """Four small files whose boot sectors claim 65,535 reserved sectors and
    two FATs of 65,535 sectors of 4 KB, named as B:'s set."""
    boot = bytearray(4096)
    for at, value, size in ((0, 0x3CEB, 2), (0x0B, 4096, 2), (0x0D, 8, 1),
                            (0x0E, 65535, 2), (0x10, 2, 1), (0x11, 512, 2),
                            (0x15, 0xF8, 1), (0x16, 65535, 2),
                            (0x20, 400000, 4)):
        boot[at:at + size] = value.to_bytes(size, "little")
    names = []
    for n in range(4):
        name = os.path.join(root, "huge%d.img" % n)
        with open(name, "wb") as f:
            f.write(boot)
            f.truncate(400000 * 4096)  # as long as it claims, and sparse
        names.append(name)
    return {"QUILDO_DISKS_B": ":".join(names)}


def imagedisk_header(comment=b""):
    return b"IMD 1.18: 30/12/2026 12:00:00\r\n" + comment + b"\x1a"


def boastful_imagedisk(root):
    """An ImageDisk image of 530 bytes: one track, on cylinder 255 head 1,
    of 255 sectors of 8 KB, each filled with one byte; the diskette it
    claims is 1 GB."""
    track = bytes([5, 255, 1, 255, 6]) + bytes(range(255)) + b"\x02\x00" * 255
    name = os.path.join(root, "claims.imd")
    with open(name, "wb") as f:
        f.write(imagedisk_header() + track)
    return {"QUILDO_DRIVE_B": name}


def imagedisk_past_64_mb(root):
    """An ImageDisk header and 64 MB of nothing after it (sparse)."""
    name = os.path.join(root, "large.imd")
    with open(name, "wb") as f:
        f.write(imagedisk_header())
        f.truncate((64 << 20) + 1)
    return {"QUILDO_DRIVE_B": name}


def zip_of(member, data):
    """A zip of one member, as B:."""
    def make(root):
        name = os.path.join(root, "b.zip")
        with zipfile.ZipFile(name, "w") as z:
            z.writestr(member, data)
        return {"QUILDO_DRIVE_B": name}
    return make


def large_configuration(root):
    """QUILDO.CFG of 300 MB of NULs (sparse), a file read as it is asked
    for, not whole."""
    with open(os.path.join(root, "c", "QUILDO.CFG"), "wb") as f:
        f.truncate(LARGE)


def configuration_of(line):
    def make(root):
        with open(os.path.join(root, "c", "QUILDO.CFG"), "wb") as f:
            f.write(line + b"\r\n")
    return make


ROWS = {
    # Its first line never ends: the bytes read, the dropped NULs too, pass
    # the line limit after 32 KB of it.
    "large_configuration_of_nuls": dict(
        make=large_configuration, catalogue=b"Backup 1\r\nREADME.TXT\r\n",
        status=1, restored=[],
        stderr=row_main.usage_ending("quildo: C:\\QUILDO.CFG line 1: no line end in its first "
                "32,766 bytes: the file is a device or no text file"),
        peak_kb=PEAK_KB),
    # What the boot sectors claim is checked, not read: the run stops at
    # once with one line, in a few megabytes.
    "huge_fat_images_in_a_set": dict(
        make=huge_fat_images, catalogue=b"Backup 1\r\nREADME.TXT\r\n",
        status=1, restored=[],
        stderr=["quildo: {root}/huge0.img: a FAT of 65535 sectors is larger "
                "than a FAT16 FAT can be"],
        peak_kb=PEAK_KB),
    # An archive image is refused by what it claims before that is made,
    # and by its size before it is read.
    "boastful_imagedisk_image": dict(
        make=boastful_imagedisk, catalogue=b"Backup 1\r\nREADME.TXT\r\n",
        status=1, restored=[],
        stderr=["quildo: {root}/claims.imd: the ImageDisk image claims 1020 "
                "MB of sectors, more than 64 MB"],
        peak_kb=PEAK_KB),
    # A container says what is wrong with it, and names its member only
    # when that member is the image that could not be read.
    "zip_without_an_image": dict(
        make=zip_of("README.TXT", b"my backup"),
        catalogue=b"Backup 1\r\nREADME.TXT\r\n", status=1, restored=[],
        stderr=["quildo: {root}/b.zip: the container holds no diskette "
                "image"],
        peak_kb=PEAK_KB),
    "zip_of_a_cut_imagedisk_image": dict(
        make=zip_of("DISK1.IMD", imagedisk_header()),
        catalogue=b"Backup 1\r\nREADME.TXT\r\n", status=1, restored=[],
        stderr=["quildo: {root}/b.zip: DISK1.IMD: the ImageDisk image holds "
                "no sectors"],
        peak_kb=PEAK_KB),
    "imagedisk_image_past_64_mb": dict(
        make=imagedisk_past_64_mb, catalogue=b"Backup 1\r\nREADME.TXT\r\n",
        status=1, restored=[],
        stderr=["quildo: {root}/large.imd: an ImageDisk image larger than 64 "
                "MB"],
        peak_kb=PEAK_KB),
    # A file far larger than the memory a run may take, read from an image a
    # block at a time: restored whole, byte for byte.
    "large_file_on_an_image": dict(
        make=large_file_on_an_image,
        catalogue=b"Backup 1\r\nBIG.DAT\r\n",
        status=0, restored=["BIG.DAT"], stderr=[], peak_kb=PEAK_KB),
    # A destination on an image is refused before the first prompt, the
    # large file never read.
    "large_file_onto_an_image": dict(
        make=large_file_onto_an_image,
        catalogue=b"Backup 1\r\nBIG.DAT\r\n", status=1, restored=[],
        stderr=["quildo: D: is a diskette image, which QUILDO does not write: "
                "map D: to a folder"],
        peak_kb=PEAK_KB),
    # Only regular files are files: the FIFO is never opened (an open of it
    # would wait for a writer), the device never read; both entries are
    # missing on the source, the regular file next to them is restored.
    "fifo_and_device_node_on_the_source": dict(
        make=fifo_and_device,
        catalogue=b"Backup 1\r\nREADME.TXT\r\nPIPE.TXT\r\nZERO.TXT\r\n",
        status=3, restored=["README.TXT"],
        stderr=["quildo: not restored: B:PIPE.TXT: missing on the source",
                "quildo: not restored: B:ZERO.TXT: missing on the source",
                "quildo: 2 entries not restored"]),
}


# Each DOS device as QUILDO.CFG's line, keys from a pipe and from
# /dev/null: no disk list, and never read, however the device answers. The
# DOS of quildo (DOSBox's) has no AUX, COM1 or CLOCK$: no such file there.
for _device in ("NUL", "NUL.LST", "CON", "CON.LST", "AUX", "PRN", "COM1",
                "LPT1", "CLOCK$"):
    _why = ("C:\\%s cannot be opened: file not found (C: is {root}/c)" % _device
            if _device in ("AUX", "COM1", "CLOCK$") else
            "%s is a device, not a disk list file" % _device)
    for _keys in ("pipe", "null"):
        ROWS["device_%s_as_a_disk_list_keys_from_%s" % (
            _device.replace("$", "").replace(".", "_"), _keys)] = \
            dict(make=configuration_of(_device.encode()), keys=_keys,
                 catalogue=b"Backup 1\r\nREADME.TXT\r\n", status=1,
                 restored=[],
                 stderr=row_main.usage_ending(
                     "quildo: C:\\QUILDO.CFG line 1: " + _why))


# A stop signal in the middle of the copy of the 300 MB file: the run ends
# at once with the signal's status, and nothing of the copy is left in D:.
for _name, _signo in (("sigint", signal.SIGINT), ("sigterm", signal.SIGTERM)):
    ROWS["%s_in_a_large_copy" % _name] = dict(
        make=large_file_on_an_image, signal=_signo,
        catalogue=b"Backup 1\r\nBIG.DAT\r\n", status=128 + _signo,
        restored=[], stderr=["quildo: interrupted"], peak_kb=PEAK_KB)


def writing_into(pid, folder):
    """Whether process pid has a file of folder open (the temporary file
    of a copy, which may have no name yet)."""
    fds = "/proc/%d/fd" % pid
    try:
        return any(os.readlink(os.path.join(fds, fd)).startswith(folder + "/")
                   for fd in os.listdir(fds))
    except OSError:
        return False


def run_quildo(quildo, env, cwd, keys, signo=None):
    """Runs quildo, sending it signo once it writes a file into D:; its
    completed process, its seconds, and the peak resident memory in KB of
    the processes it started (ru_maxrss of the children, which this
    helper's own run is the only one of)."""
    start = time.monotonic()
    with tempfile.TemporaryFile() as out:
        p = subprocess.Popen([quildo, "-q", "B:", "D:\\"], env=env, cwd=cwd,
                             stdin=subprocess.PIPE if keys else
                             subprocess.DEVNULL, stdout=out,
                             stderr=subprocess.PIPE)
        if keys:
            p.stdin.write(keys)
            p.stdin.close()
            p.stdin = None
        while signo and p.poll() is None and \
                time.monotonic() - start < SECONDS:
            if writing_into(p.pid, env["QUILDO_DRIVE_D"]):
                time.sleep(0.1)  # into the copy
                p.send_signal(signo)
                break
            time.sleep(0.005)
        try:
            _, stderr = p.communicate(timeout=SECONDS)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()
            return None, time.monotonic() - start, 0
    peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    done = subprocess.CompletedProcess(p.args, p.returncode, b"", stderr)
    return done, time.monotonic() - start, peak


def run_row(quildo, r):
    root = tempfile.mkdtemp(prefix="quildo-hostile-")
    try:
        for name in ("b", "c", "d"):
            os.makedirs(os.path.join(root, name))
        with open(os.path.join(root, "b", "README.TXT"), "wb") as f:
            f.write(b"read me\r\n")
        with open(os.path.join(root, "c", "QUILDO.CFG"), "wb") as f:
            f.write(b"DISK1.LST\r\n")
        with open(os.path.join(root, "c", "DISK1.LST"), "wb") as f:
            f.write(r["catalogue"])
        env = row_main.environment()
        env.update(QUILDO_DRIVE_B=os.path.join(root, "b"),
                   QUILDO_DRIVE_D=os.path.join(root, "d"))
        env.update(r["make"](root) or {})
        keys = b"\r" * 4 if r.get("keys", "pipe") == "pipe" else None
        done, seconds, peak = run_quildo(quildo, env, os.path.join(root, "c"),
                                         keys, r.get("signal"))
        if done is None:
            return ["the run did not end within %d s" % SECONDS]
        faults = row_main.ending_faults(
            done, r["status"], [line.format(root=root) for line in r["stderr"]])
        # Hidden names too: a copy cut short leaves no temporary file.
        got = sorted(os.listdir(os.path.join(root, "d")))
        if got != sorted(r["restored"]):
            faults.append("D: holds %r, want %r" % (got, r["restored"]))
        if "peak_kb" in r and peak > r["peak_kb"]:
            faults.append("the run took %d KB, more than %d" % (peak,
                                                                r["peak_kb"]))
        if r["make"] is large_file_on_an_image and "BIG.DAT" in got:
            with open(os.path.join(root, "d", "BIG.DAT"), "rb") as f:
                for i in range(LARGE >> 20):
                    if f.read(1 << 20) != bytes([i & 0xFF]) * (1 << 20):
                        faults.append("BIG.DAT differs in its MB %d" % i)
                        break
        return faults
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(row_main.main(ROWS, run_row))
