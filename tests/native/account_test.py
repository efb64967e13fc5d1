#!/usr/bin/env python3
"""The archivist's restore: --check, --report and --manifest, one table of
runs over one set of two diskette images made by mtools (and dsktrans for
the second, an ImageDisk image with a sector read with a data error). Each
row runs quildo once and checks what it wrote: the CSV report read back
with Python's csv module, the manifest checked by sha256sum itself, the
destination folder byte for byte and time for time.

    account_test.py --list
    account_test.py ROW QUILDO
"""
import csv
import hashlib
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import archive_fixtures as fx
import row_main

T0 = 981173106  # 2001-02-03 04:05:06 UTC; the files' times step from it


def body(name, size):
    seed = name.encode() * 5
    return bytes((seed[k % len(seed)] + k // 3) & 0xFF for k in range(size))


# The diskettes: (DOS path as mtools takes it in UTF-8, size). DISK1 has a
# national name; DISK2's first file, REPORT.DOC, starts at the first data
# cluster, where the damaged set's image records a data error.
DISK1 = [("README.TXT", 700), ("DOCS/A.TXT", 300), ("DOCS/B.TXT", 0),
         ("CAFÉ.TXT", 90)]
DISK2 = [("REPORT.DOC", 1400), ("DATA/T1.DAT", 512), ("DATA/T2.DAT", 513)]
# The disk lists: DOS text, the national name in code page 437.
LIST1 = ["Monday", "README.TXT", "DOCS\\*.TXT", "CAFÉ.TXT"]
LIST2 = ["Tuesday", "REPORT.DOC", "DATA\\*.DAT"]
MISSING = "LOST.TXT"  # an entry of the damaged set's DISK2 that no file is

# The files of a whole restore into D:\FILES, by their UTF-8 host names,
# with the diskette, the DOS path on it and the entry's line.
RESTORED = {"README.TXT": (1, "B:\\README.TXT", 2),
            "A.TXT": (1, "B:\\DOCS\\A.TXT", 3),
            "B.TXT": (1, "B:\\DOCS\\B.TXT", 3),
            "CAFÉ.TXT": (1, "B:\\CAFÉ.TXT", 4),
            "REPORT.DOC": (2, "B:\\REPORT.DOC", 2),
            "T1.DAT": (2, "B:\\DATA\\T1.DAT", 3),
            "T2.DAT": (2, "B:\\DATA\\T2.DAT", 3)}
COLUMNS = ["disk", "label", "medium", "line", "entry", "source",
           "destination", "bytes", "date", "sha256", "status", "reason"]


def row(args, status, damaged=False, keys=b"\r\r", stop=None, fsize=None,
        stderr_has=(), ending=None, checking=False, reached=2,
        list_on_diskette=False, read_only=None, full_destination=False,
        fat_destination=False, refused=()):
    """args: quildo's options before "B: D:\\FILES" ({root} filled in);
    damaged: DISK2 with the data error and the missing entry; stop: a
    signal sent once the report holds DISK1's rows; fsize: the limit on a
    file's size (RLIMIT_FSIZE), so that the report fills up; ending: what
    the last row's reason holds (None: no last row); reached: the last
    diskette whose files the run got to; list_on_diskette: DISK2's list is
    on DISK2 and names a device; read_only: a file of D:\\FILES, made
    read-only before the run, that the copy cannot replace;
    full_destination: D: a small file system filled to its last block;
    fat_destination: D: a FAT file system mounted through fusefat;
    refused: the sources whose copies the destination refuses."""
    return dict(args=args, status=status, damaged=damaged, keys=keys,
                stop=stop, fsize=fsize, stderr_has=list(stderr_has),
                ending=ending, checking=checking, reached=reached,
                list_on_diskette=list_on_diskette, read_only=read_only,
                full_destination=full_destination,
                fat_destination=fat_destination, refused=list(refused))


REPORT = ["--report", "{root}/out/run.csv"]
MANIFEST = ["--manifest", "{root}/out/run.sha256"]
UNREADABLE = "unreadable sector"
LOST = ["B:\\REPORT.DOC", "B:\\" + MISSING]
REASONS = {"B:\\REPORT.DOC": UNREADABLE, "B:\\" + MISSING: "missing on the "
           "source", "B:\\DOCS\\A.TXT": "read-only"}
ROWS = {
    "restore": row(REPORT + MANIFEST, 3, damaged=True,
                   stderr_has=["not restored: B:REPORT.DOC: B:\\REPORT.DOC: "
                               + UNREADABLE,
                               "not restored: B:LOST.TXT: missing on the "
                               "source"],
                   ending="restored from 2 diskettes"),
    "restore_whole": row(MANIFEST + REPORT, 0, ending="(exit 0)"),
    "check": row(["--check"] + REPORT + MANIFEST, 3, damaged=True,
                 checking=True,
                 stderr_has=["would not be restored: B:REPORT.DOC: "
                             "B:\\REPORT.DOC: " + UNREADABLE,
                             "would not be restored: B:LOST.TXT: missing on "
                             "the source",
                             "checked in", "would restore 6 files",
                             "from 2 diskettes; 2 entries would not be "
                             "restored"],
                 ending="(exit 3)"),
    "check_whole": row(REPORT + ["--check"], 0, checking=True,
                       stderr_has=["would restore 7 files (3,515 bytes) "
                                   "from 2 diskettes"],
                       ending="(exit 0)"),
    "quit_at_esc": row(REPORT + MANIFEST, 2, keys=b"\r\x1b", reached=1,
                       ending="quit at the prompt for DISK2"),
    "sigterm": row(REPORT + MANIFEST, 143, stop=signal.SIGTERM, reached=1,
                   ending="ended by SIGTERM (exit 143)"),
    # DISK2's list is on its own diskette, so the look before the first
    # prompt cannot read it: its device name fails the run there.
    "failure": row(REPORT + MANIFEST, 1, reached=1, list_on_diskette=True,
                   ending="failed: "),
    # What the check says of each file is what the restore then does, a
    # read-only file in the way included.
    "check_then_restore": row(["--check"] + REPORT, 3, damaged=True,
                              checking=True, read_only="A.TXT",
                              ending="(exit 3)"),
    # Onto a FAT volume through FUSE, as onto a USB stick: the digests are
    # read back through it. fusefat makes no file of a name beyond ASCII.
    "restore_onto_fat": row(REPORT + MANIFEST, 3, fat_destination=True,
                            refused=["B:\\CAFÉ.TXT"], ending="(exit 3)"),
    # Each file would restore, but not all of them would fit.
    "check_short_of_room": row(["--check"] + REPORT, 3, checking=True,
                               full_destination=True,
                               stderr_has=["the restore would add"],
                               ending="(exit 3)"),
    "report_fills_up": row(REPORT, 1, fsize=1400,
                           stderr_has=["--report {root}/out/run.csv: could "
                                       "not be written (File too large)"],
                           ending="could not be written"),
}
# Files that cannot be written end the run before the first prompt, with
# one line and nothing read or written.
for _name, _path, _why in [
        ("report_in_no_folder", "{root}/none/run.csv",
         "No such file or directory"),
        ("report_a_fifo", "{root}/out/fifo", "not a regular file"),
        ("manifest_a_directory", "{root}/out", "not a regular file"),
        ("report_on_a_full_file_system", "{root}/full/run.csv",
         "No space left on device")]:
    _option = "--manifest" if _name.startswith("manifest") else "--report"
    ROWS[_name] = row([_option, _path], 1, keys=None,
                      stderr_has=["%s %s: %s" % (_option, _path, _why)])


def mtools_env(root):
    rc = os.path.join(root, "mtoolsrc")
    with open(rc, "w") as f:
        f.write("DEFAULT_CODEPAGE=437\n")
    return dict(os.environ, MTOOLSRC=rc, TZ="UTC", MTOOLS_NO_VFAT="1")


def make_image(root, files, path, env):
    """A 1.44 MB FAT image at path holding files, in their order."""
    subprocess.run(["mformat", "-C", "-i", path, "-f", "1440", "::"],
                   env=env, check=True, capture_output=True)
    work = os.path.join(root, "part")
    folders = set()
    for i, (name, size) in enumerate(files):
        with open(work, "wb") as f:
            f.write(body(name, size))
        os.utime(work, (T0 + i * 3662, T0 + i * 3662))
        folder = name.rpartition("/")[0]
        if folder and folder not in folders:
            subprocess.run(["mmd", "-i", path, "::" + folder], env=env,
                           check=True, capture_output=True)
            folders.add(folder)
        subprocess.run(["mcopy", "-m", "-i", path, work, "::" + name],
                       env=env, check=True, capture_output=True)
    os.remove(work)


def dos_text(lines):
    return b"".join(line.encode("cp437") + b"\r\n" for line in lines)


def make_set(root, r):
    """C: with QUILDO.CFG and the lists, the images' folder, D:\\FILES;
    the sources' diskette, bytes and time by DOS path."""
    c, images, out = (os.path.join(root, n) for n in ("c", "img", "out"))
    for folder in (c, images, out, os.path.join(root, "d", "FILES")):
        os.makedirs(folder, exist_ok=True)
    env = mtools_env(root)
    make_image(root, DISK1, os.path.join(images, "DISK1.IMA"), env)
    raw2 = os.path.join(root, "disk2.raw")
    make_image(root, DISK2, raw2, env)
    list2 = LIST2 + ([MISSING] if r["damaged"] else [])
    if r["list_on_diskette"]:
        listing = os.path.join(root, "DISK2.LST")
        with open(listing, "wb") as f:
            f.write(dos_text(["Tuesday", "REPORT.DOC", "NUL"]))
        subprocess.run(["mcopy", "-i", raw2, listing, "::DISK2.LST"],
                       env=env, check=True, capture_output=True)
    if r["damaged"]:
        image = os.path.join(images, "DISK2.IMD")
        fx.convert(raw2, "imd", image, root)
        with open(raw2, "rb") as f:
            b = fx.boot_fields(f.read(512))
        fx.imd_mark_unreadable(image, fx.first_file_sector(raw2),
                               b["track"], b["heads"])
    else:
        shutil.copyfile(raw2, os.path.join(images, "DISK2.IMA"))
    config = ["DISK1.LST",
              "B:\\DISK2.LST" if r["list_on_diskette"] else "DISK2.LST"]
    for name, lines in (("QUILDO.CFG", config), ("DISK1.LST", LIST1),
                        ("DISK2.LST", list2)):
        with open(os.path.join(c, name), "wb") as f:
            f.write(dos_text(lines))
    os.mkfifo(os.path.join(out, "fifo"))
    sources = {}
    for disk, files in ((1, DISK1), (2, DISK2)):
        for i, (name, size) in enumerate(files):
            sources["B:\\" + name.replace("/", "\\")] = (
                disk, body(name, size), T0 + i * 3662)
    return sources


def run_quildo(quildo, root, r):
    args = [a.format(root=root) for a in r["args"]]
    env = row_main.environment()
    env.update(TZ="UTC", QUILDO_DISKS_B=os.path.join(root, "img"),
               QUILDO_DRIVE_D=os.path.join(root, "d"))

    def limits():
        if r["fsize"]:
            # A file past the limit is refused (EFBIG), not a killed run.
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE,
                               (r["fsize"], r["fsize"]))

    p = subprocess.Popen([quildo] + args + ["B:", "D:\\FILES"], env=env,
                         cwd=os.path.join(root, "c"), stdin=subprocess.PIPE,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                         preexec_fn=limits)
    if r["stop"]:
        p.stdin.write(b"\r")
        p.stdin.flush()
        report = os.path.join(root, "out", "run.csv")
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            if os.path.exists(report):
                with open(report, encoding="utf-8", newline="") as f:
                    if f.read().count("\r\n") >= 5:  # header, DISK1's
                        break
            time.sleep(0.05)
        p.send_signal(r["stop"])
        _, err = p.communicate(timeout=60)
    else:
        _, err = p.communicate(r["keys"] or b"", timeout=120)
    return p.returncode, err.decode(errors="replace")


def expected_rows(r, sources):
    """The sources the report has a row for, each with its status."""
    good = "would restore" if r["checking"] else "restored"
    want = {s: good for s, (disk, _, _) in sources.items()
            if disk <= r["reached"]}
    if r["damaged"]:
        want.update({s: "not restored" for s in LOST})
    if r["read_only"]:
        want["B:\\DOCS\\" + r["read_only"]] = "not restored"
    want.update({s: "not restored" for s in r["refused"]})
    return want


def row_faults(root, r, x, sources, status):
    """What differs in the row x of a file from what its source says."""
    disk, data, when = sources[x["source"]]
    name = x["source"].rpartition("\\")[2]
    image = "DISK%d.%s" % (disk, "IMD" if r["damaged"] and disk == 2
                           else "IMA")
    want = {"disk": str(disk), "label": "DISK%d" % disk,
            "medium": os.path.join(root, "img", image),
            "line": str(RESTORED[name][2]),
            "destination": os.path.join(root, "d", "FILES", name),
            "bytes": str(len(data)),
            "date": time.strftime("%Y-%m-%dT%H:%M:%S", time.gmtime(when)),
            "sha256": "", "status": status}
    faults = []
    if status != "not restored":
        want.update(sha256=hashlib.sha256(data).hexdigest(), reason="")
    elif REASONS.get(x["source"], "refused the write") not in x["reason"]:
        faults.append("%s: reason %r" % (x["source"], x["reason"]))
    for k, v in want.items():
        got = os.path.normpath(x[k]) if k in ("medium", "destination") \
            else x[k]
        if got != v:
            faults.append("%s: %s %r, want %r" % (x["source"], k, x[k], v))
    return faults


def report_faults(root, r, sources):
    with open(os.path.join(root, "out", "run.csv"), encoding="utf-8",
              newline="") as f:
        text = f.read()
    if text and not text.endswith("\r\n"):
        return ["the report ends inside a row: %r" % text[-80:]]
    rows = list(csv.reader(text.splitlines()))
    if not rows or rows[0] != COLUMNS:
        return ["report header %r" % (rows[:1],)]
    rows = [dict(zip(COLUMNS, x)) for x in rows[1:]]
    last = rows.pop() if rows and rows[-1]["status"] == "ended" else None
    faults = []
    if r["ending"] and (not last or r["ending"] not in last["reason"]):
        faults.append("last row %r, want one with %r" % (last, r["ending"]))
    if not r["ending"] and last:
        faults.append("a row that says the run ended: %r" % last)
    want = expected_rows(r, sources)
    got = {x["source"]: x["status"] for x in rows}
    if r["fsize"]:
        # The report stopped at a whole row before the end of the run.
        if len(got) >= len(want):
            faults.append("a report past its file's limit: %r" % got)
        want = {s: v for s, v in want.items() if s in got}
    if got != want or len(rows) != len(got):
        faults.append("report rows %r, want %r" % (got, want))
    for x in rows:
        if x["source"] in sources and x["source"] in want:
            faults += row_faults(root, r, x, sources, want[x["source"]])
        elif x["source"] == "B:\\" + MISSING and (x["bytes"] or x["sha256"] or
                                                "missing on the source"
                                                not in x["reason"]):
            faults.append("the missing entry's row %r" % x)
    return faults


def manifest_faults(root, r, sources):
    """The manifest names every file restored, with its source's digest;
    sha256sum itself checks a restore's in D:\\FILES, where one file
    changed afterwards fails alone."""
    dest = os.path.join(root, "d", "FILES")
    manifest = os.path.join(root, "out", "run.sha256")
    with open(manifest, "rb") as f:
        named = sorted(l.rstrip(b"\n").decode().split("  ", 1)[::-1]
                       for l in f)
    want = sorted([n, hashlib.sha256(sources[dos][1]).hexdigest()]
                  for n, (disk, dos, _) in RESTORED.items()
                  if disk <= r["reached"] and dos not in r["refused"] and
                  not (r["damaged"] and dos in LOST))
    if named != want:
        return ["manifest %r, want %r" % (named, want)]
    if r["checking"]:
        return []
    done = subprocess.run(["sha256sum", "-c", manifest], cwd=dest,
                          capture_output=True)
    if done.returncode != 0:
        return ["sha256sum -c: %s" % done.stdout.decode(errors="replace")]
    # Made anew, as fusefat changes no file in place.
    os.remove(os.path.join(dest, "A.TXT"))
    with open(os.path.join(dest, "A.TXT"), "wb") as f:
        f.write(b"changed")
    done = subprocess.run(["sha256sum", "--quiet", "-c", manifest], cwd=dest,
                          capture_output=True)
    if done.stdout.decode().splitlines() != ["A.TXT: FAILED"]:
        return ["after A.TXT changed, sha256sum -c says %r"
                % done.stdout.decode()]
    return []


def destination_faults(root, r, before, sources):
    """A check, or a run refused before its first prompt, leaves D: as it
    was; a restore leaves every file of the diskettes it reached."""
    after = row_main.tree(os.path.join(root, "d"))
    if r["checking"] or r["keys"] is None:
        return [] if after == before else ["the destination changed"]
    faults = []
    for name, (disk, dos, _) in RESTORED.items():
        got = after.get(os.path.join("FILES", name))
        if disk > r["reached"] or (r["damaged"] and dos in LOST) or \
                dos in r["refused"] or \
                (r["fsize"] and got == before.get(os.path.join("FILES",
                                                               name))):
            continue
        if not got or got[0] != hashlib.sha256(sources[dos][1]).hexdigest():
            faults.append("FILES/%s not restored" % name)
    return faults


def check_against_restore(quildo, root, r):
    """The restore after the check: each file's status and reason are the
    check's, "restored" for "would restore"."""
    os.rename(os.path.join(root, "out", "run.csv"),
              os.path.join(root, "out", "check.csv"))
    restore = dict(r, args=REPORT, checking=False)
    status, err = run_quildo(quildo, root, restore)
    if status != r["status"]:
        return ["the restore's exit status %d; stderr %r" % (status, err)]

    def rows(name):
        with open(os.path.join(root, "out", name), encoding="utf-8",
                  newline="") as f:
            got = [dict(zip(COLUMNS, x)) for x in csv.reader(f)][1:-1]
        return [(x["source"], x["status"].replace("would restore",
                                                  "restored"), x["reason"])
                for x in got]
    check, done = rows("check.csv"), rows("run.csv")
    return [] if check == done else ["the check said %r, the restore %r"
                                     % (check, done)]


def fat_mount(root, folder):
    """A FAT file system of 1.44 MB mounted on folder with fusefat; how to
    take it away."""
    image = os.path.join(root, "stick.img")
    subprocess.run(["mkfs.fat", "-C", image, "1440"], check=True,
                   capture_output=True)
    os.makedirs(folder)
    return row_main.fusefat_mount(image, folder)


def run_row(quildo, r):
    root = tempfile.mkdtemp(prefix="quildo-account-")
    unmount = None
    try:
        if r["full_destination"]:
            os.makedirs(os.path.join(root, "d"))
            unmount = row_main.mount_small_file_system(os.path.join(root,
                                                                   "d"))
        if r["fat_destination"]:
            unmount = fat_mount(root, os.path.join(root, "d"))
        if "{root}/full/run.csv" in r["args"]:
            full = os.path.join(root, "full")
            os.makedirs(full)
            unmount = row_main.mount_small_file_system(full)
            row_main.fill_up(full)
        sources = make_set(root, r)
        # A file of the destination that a check must leave as it is.
        old = os.path.join(root, "d", "FILES", "README.TXT")
        with open(old, "wb") as f:
            f.write(b"the file that was there\r\n")
        os.utime(old, (T0, T0))
        if r["read_only"]:
            locked = os.path.join(root, "d", "FILES", r["read_only"])
            with open(locked, "wb") as f:
                f.write(b"keep\r\n")
            os.chmod(locked, 0o444)
        if r["full_destination"]:
            row_main.fill_up(os.path.join(root, "d"))
        before = row_main.tree(os.path.join(root, "d"))
        status, err = run_quildo(quildo, root, r)
        faults = []
        if status != r["status"]:
            faults.append("exit status %d, want %d; stderr %r"
                          % (status, r["status"], err))
        for line in r["stderr_has"]:
            if line.format(root=root) not in err:
                faults.append("stderr %r lacks %r" % (err, line))
        if r["keys"] is None and len(err.splitlines()) != 1:
            faults.append("stderr %r, want one line" % err)
        faults += destination_faults(root, r, before, sources)
        if r["keys"] is not None:
            faults += report_faults(root, r, sources)
            if "--manifest" in r["args"]:
                faults += manifest_faults(root, r, sources)
        if r["read_only"]:
            faults += check_against_restore(quildo, root, r)
        return faults
    finally:
        if unmount:
            subprocess.run(unmount, check=True)
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(row_main.main(ROWS, run_row))
