#!/usr/bin/env python3
"""QUILDO.COM on a real DOS kernel: FreeDOS booted from a copy of a boot
diskette under QEMU, with its own COMMAND.COM as the interpreter (COPY with
/V, its redirection, the date it gives a copy, what it does with a
read-only file). B: is a 1.44 MB diskette, C: a hard disk that holds the
program, the catalogue and C:\\FILES, the destination, or in a row that
says so D:\\FILES on a second hard disk. A batch file runs QUILDO B:
C:\\FILES (or D:\\FILES) with the keys from a file and standard output to
OUT.TXT, then ends QEMU with the exit code (isa-debug-exit). Each row
compares the exit code, OUT.TXT and every file of the destination with its
date.

    freedos_test.py --list
    freedos_test.py ROW QUILDO.COM BOOT-DISKETTE
"""
import os
import shutil
import subprocess
import sys
import tempfile

# The row tables' command line, shared with the terminal's tables.
sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "native"))
import row_main  # noqa: E402

SOURCE = {"A.TXT": (b"the first file\r\n", 770365330),   # 1994-05-31
          "B.TXT": (b"the second one\r\n", 978350402)}   # 2001-01-01
OLD_TIME = 946684800  # 2000-01-01
OLD_A = b"an older copy!\r\n"  # as long as A.TXT

PROMPT = "Insert DISK1 in Drive B: and Press a key when ready.\r\n" \
         "<ESC> Quits.\r\n"
# The blanks that stood before the redirections stay in the command tail.
COPYING = "    Copying B:%-13sto C:\\FILES  \r\n"
COPYING_D = COPYING.replace("C:", "D:")

ROWS = {
    # Both copied, each with its source's date and time.
    "dates_kept": dict(
        old={}, code=0,
        out=PROMPT + COPYING % "A.TXT" + COPYING % "B.TXT" + "\r\n",
        files={n: SOURCE[n] for n in SOURCE}),
    # COPY cannot replace a read-only file and says so nowhere: the older
    # file of the same size is no copy.
    "older_read_only_file": dict(
        old={"A.TXT": (OLD_A, OLD_TIME, True)}, code=3,
        out=PROMPT + COPYING % "A.TXT" + "    Not restored: B:A.TXT\r\n" +
        COPYING % "B.TXT" + "\r\n",
        files={"A.TXT": (OLD_A, OLD_TIME), "B.TXT": SOURCE["B.TXT"]}),
    # A writable older file is replaced, and the copy restored.
    "older_writable_file": dict(
        old={"A.TXT": (OLD_A, OLD_TIME, False)}, code=0,
        out=PROMPT + COPYING % "A.TXT" + COPYING % "B.TXT" + "\r\n",
        files={n: SOURCE[n] for n in SOURCE}),
    # The destination on a drive of its own, a second hard disk (FAT16):
    # one copy new there, one over an older file.
    "second_disk": dict(
        old={"A.TXT": (OLD_A, OLD_TIME, False)}, code=0, drive="D",
        out=PROMPT + COPYING_D % "A.TXT" + COPYING_D % "B.TXT" + "\r\n",
        files={n: SOURCE[n] for n in SOURCE}),
}

TEST_BAT = b"""@ECHO OFF
C:
CD \\
QUILDO B: X:\\FILES < KEYS.TXT > OUT.TXT
IF ERRORLEVEL 4 EXIT4
IF ERRORLEVEL 3 EXIT3
IF ERRORLEVEL 2 EXIT2
IF ERRORLEVEL 1 EXIT1
EXIT0
"""


def exit_program(code):
    """A .COM that ends QEMU with status 2 * code + 1: mov al, code;
    out 0F4h, al; then it stops."""
    return bytes([0xB0, code, 0xE6, 0xF4, 0xFA, 0xF4, 0xEB, 0xFD])


def run(args, **kw):
    env = dict(os.environ, TZ="UTC", MTOOLS_SKIP_CHECK="1")
    return subprocess.run(args, check=True, capture_output=True, env=env,
                          **kw)


def put(image, host, name, time=None, read_only=False):
    if time is not None:
        os.utime(host, (time, time))
    run(["mcopy", "-m", "-o", "-i", image, host, "::/" + name])
    if read_only:
        run(["mattrib", "-i", image, "+r", "::/" + name])


def hard_disk(path):
    """16 MB, one FAT16 partition from sector 2048; mtools reaches it at
    path@@1M."""
    with open(path, "wb") as f:
        f.truncate(16 * 2**20)
    run(["sfdisk", "-q", path], input=b"2048,,6\n")
    run(["mkfs.fat", "-F", "16", "--offset=2048", "-g", "16/63", path,
         "15360"])
    return path + "@@1M"


def run_row(com, boot, r):
    root = tempfile.mkdtemp(prefix="quildo-freedos-")
    try:
        f = lambda name: os.path.join(root, name)
        shutil.copyfile(boot, f("a.img"))
        os.chmod(f("a.img"), 0o644)
        with open(f("AUTOEXEC.BAT"), "wb") as out:
            out.write(b"@ECHO OFF\r\nC:\\TEST.BAT\r\n")
        put(f("a.img"), f("AUTOEXEC.BAT"), "AUTOEXEC.BAT")
        run(["mformat", "-C", "-i", f("b.img"), "-f", "1440", "::"])
        for name, (content, time) in SOURCE.items():
            with open(f(name), "wb") as out:
                out.write(content)
            put(f("b.img"), f(name), name, time)
        c = hard_disk(f("c.img"))
        drive = r.get("drive", "C")
        dest = hard_disk(f("d.img")) if drive == "D" else c
        texts = {"QUILDO.CFG": b"DISK1.LST\r\n",
                 "DISK1.LST": b"Backup 1\r\nA.TXT\r\nB.TXT\r\n",
                 "KEYS.TXT": b"\r",
                 "TEST.BAT": TEST_BAT.replace(b"\n", b"\r\n").replace(
                     b"X:", drive.encode() + b":")}
        for name, content in texts.items():
            with open(f(name), "wb") as out:
                out.write(content)
            put(c, f(name), name)
        put(c, com, "QUILDO.COM")
        for code in range(5):
            with open(f("EXIT%d.COM" % code), "wb") as out:
                out.write(exit_program(code))
            put(c, f("EXIT%d.COM" % code), "EXIT%d.COM" % code)
        run(["mmd", "-i", dest, "::/FILES"])
        for name, (content, time, read_only) in r["old"].items():
            with open(f("old-" + name), "wb") as out:
                out.write(content)
            put(dest, f("old-" + name), "FILES/" + name, time, read_only)
        disks = ["-drive", "file=%s,format=raw,if=ide,index=1" % f("d.img")
                 ] if drive == "D" else []
        done = subprocess.run(
            ["qemu-system-i386", "-m", "16", "-display", "none", "-vga", "std",
             "-boot", "a", "-no-reboot", "-serial", "none", "-parallel",
             "none", "-monitor", "none",
             "-drive", "file=%s,format=raw,if=floppy,index=0" % f("a.img"),
             "-drive", "file=%s,format=raw,if=floppy,index=1" % f("b.img"),
             "-drive", "file=%s,format=raw,if=ide,index=0" % f("c.img")] +
            disks + ["-device", "isa-debug-exit,iobase=0xf4,iosize=0x04"],
            capture_output=True, timeout=300)
        faults = []
        if done.returncode % 2 != 1:
            return ["QEMU ended with status %d, not through the exit "
                    "program" % done.returncode]
        if done.returncode // 2 != r["code"]:
            faults.append("exit code %d, want %d" % (done.returncode // 2,
                                                     r["code"]))
        back = f("back")
        os.makedirs(back)
        run(["mcopy", "-m", "-s", "-n", "-i", dest, "::/FILES", back])
        run(["mcopy", "-m", "-n", "-i", c, "::/OUT.TXT", back])
        with open(os.path.join(back, "OUT.TXT"), "rb") as out:
            got = out.read().decode("cp437")
        if got != r["out"]:
            faults.append("OUT.TXT holds %r, want %r" % (got, r["out"]))
        files = os.path.join(back, "FILES")
        names = sorted(n.upper() for n in os.listdir(files))
        if names != sorted(r["files"]):
            faults.append("%s:\\FILES holds %r, want %r" % (
                drive, names, sorted(r["files"])))
        for name, (content, time) in r["files"].items():
            path = os.path.join(files, name)
            if not os.path.exists(path):
                continue
            with open(path, "rb") as got_file:
                if got_file.read() != content:
                    faults.append("%s holds other bytes" % name)
            if int(os.stat(path).st_mtime) != time:
                faults.append("%s is dated %d, want %d" % (
                    name, os.stat(path).st_mtime, time))
        return faults
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(row_main.main(ROWS, run_row))
