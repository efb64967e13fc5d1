#!/usr/bin/env python3
"""quildo in the DOS code pages people have: 437 (the default), 850 (named
by --codepage) and 866 (by QUILDO_CODEPAGE), with B: a diskette image that
mtools wrote in that code page or a host folder of UTF-8 names. Each row
restores one national name that a disk list names, and compares the exit
status, standard error and the files of D: (their UTF-8 names, bytes and
dates).

    code_page_test.py --list
    code_page_test.py ROW QUILDO
"""
import os
import shutil
import subprocess
import sys
import tempfile

import row_main

SOURCE_TIME = 981173106  # 2001-02-03 04:05:06 UTC: an even second
CONTENT = b"national\r\n"

# How each code page is chosen, and a national name as a user writes it in
# a disk list: in lower case, which DOS upper-cases by the page's table.
PAGES = {
    437: dict(args=[], env={}, name="café.txt"),
    850: dict(args=["--codepage", "850"], env={}, name="ação.txt"),
    866: dict(args=[], env={"QUILDO_CODEPAGE": "866"}, name="жук.txt"),
}


def dos_upper(text, page):
    """DOS's upper case in page: a letter's capital where the page holds
    it, the letter itself where not."""
    def one(c):
        u = c.upper()
        try:
            return u if len(u) == 1 and u.encode("cp%d" % page) else c
        except UnicodeEncodeError:
            return c
    return "".join(one(c) for c in text)


def hint(page):
    return ("quildo: C:\\DISK1.LST: its names are UTF-8, but DOS text files "
            "are in code page %d: convert it with iconv -f UTF-8 -t CP%d"
            % (page, page))


def row(page, drive, source_name, entry, restored=None, status=0, stderr=(),
        patch_05=False, extra=()):
    """source_name: the file B: holds (its name as mtools or the host has
    it); entry: the disk list's line, bytes; restored: the UTF-8 name D:
    must hold it under, or None; patch_05: the image's entry gets 05h as its
    first byte; extra: further host files of a folder B:."""
    return dict(page=page, drive=drive, source_name=source_name, entry=entry,
                restored=restored, status=status, stderr=list(stderr),
                patch_05=patch_05, extra=extra)


ROWS = {}
for _page, _how in PAGES.items():
    _name = _how["name"]
    _dos_name = dos_upper(_name, _page)
    # E5h, read from the 05h that stands for it in a directory entry.
    _e5 = bytes([0xE5]).decode("cp%d" % _page)
    for _drive in ("image", "folder"):
        # An image holds the name as DOS wrote it; a folder as its user did.
        _source = _dos_name if _drive == "image" else _name
        _key = "%d_%s_" % (_page, _drive)
        # The list converted as the hint says: restored under the UTF-8 of
        # the DOS name, with its bytes and date.
        ROWS[_key + "restored"] = row(_page, _drive, _source, "iconv",
                                      restored=_dos_name)
        # The list left in UTF-8: the name misses, and the hint says why.
        ROWS[_key + "utf8_list"] = row(
            _page, _drive, _source, _name.encode(), status=3,
            stderr=["quildo: not restored: B:%s: missing on the source"
                    % _name.encode().decode("cp%d" % _page),
                    hint(_page), "quildo: 1 entry not restored"])
    ROWS["%d_image_first_byte_05" % _page] = row(
        _page, "image", "XBC.TXT", bytes([0xE5]) + b"bc.txt",
        restored=dos_upper(_e5, _page) + "BC.TXT", patch_05=True)

# A folder name that code page 437 lacks is unseen, and a lookup that
# misses in its folder says so.
ROWS["437_folder_unseen_name"] = row(
    437, "folder", "README.TXT", b"GONE.TXT", status=3, extra=("жук.txt",),
    stderr=["quildo: {root}/b/жук.txt cannot be named in code page 437, so "
            "DOS does not see it",
            "quildo: not restored: B:GONE.TXT: missing on the source",
            "quildo: 1 entry not restored",
            "quildo: no entry of DISK1 was on B:, which held the folder "
            "{root}/b: was DISK1 in the drive?"])


def make_image(path, r, source):
    """An image of a 360 KB diskette written by mtools in the row's code
    page, holding source under r["source_name"]."""
    rc = path + ".mtoolsrc"
    with open(rc, "w") as f:
        f.write("DEFAULT_CODEPAGE=%d\n" % r["page"])
    env = dict(os.environ, MTOOLSRC=rc, TZ="UTC")
    subprocess.run(["mformat", "-C", "-i", path, "-f", "360", "::"], env=env,
                   check=True, capture_output=True)
    subprocess.run(["mcopy", "-m", "-i", path, source,
                    "::" + r["source_name"]], env=env, check=True,
                   capture_output=True)
    if r["patch_05"]:
        with open(path, "r+b") as f:
            b = bytearray(f.read())
            # The root directory of a 360 KB diskette starts at sector 5.
            slot = b.index(b"XBC     TXT", 5 * 512)
            b[slot] = 0x05
            f.seek(0)
            f.write(b)


def list_entry(r, root):
    if r["entry"] != "iconv":
        return r["entry"]
    return subprocess.run(["iconv", "-f", "UTF-8", "-t", "CP%d" % r["page"]],
                          input=PAGES[r["page"]]["name"].encode(),
                          check=True, capture_output=True).stdout


def run_row(quildo, r):
    root = tempfile.mkdtemp(prefix="quildo-code-page-")
    try:
        for folder in ("b", "c", "d"):
            os.makedirs(os.path.join(root, folder))
        source = os.path.join(root, "source")
        with open(source, "wb") as f:
            f.write(CONTENT)
        os.utime(source, (SOURCE_TIME, SOURCE_TIME))
        env = row_main.environment()
        env.update(TZ="UTC", QUILDO_DRIVE_D=os.path.join(root, "d"))
        env.update(PAGES[r["page"]]["env"])
        if r["drive"] == "image":
            image = os.path.join(root, "b.img")
            make_image(image, r, source)
            env["QUILDO_DRIVE_B"] = image
        else:
            for name in (r["source_name"],) + r["extra"]:
                shutil.copy2(source, os.path.join(root, "b", name))
            env["QUILDO_DRIVE_B"] = os.path.join(root, "b")
        with open(os.path.join(root, "c", "QUILDO.CFG"), "wb") as f:
            f.write(b"DISK1.LST\r\n")
        with open(os.path.join(root, "c", "DISK1.LST"), "wb") as f:
            f.write(b"One\r\n" + list_entry(r, root) + b"\r\n")
        done = subprocess.run(
            [quildo, "-q", *PAGES[r["page"]]["args"], "B:", "D:\\"], env=env,
            cwd=os.path.join(root, "c"), input=b"\r", capture_output=True,
            timeout=60)
        faults = row_main.ending_faults(
            done, r["status"], [s.format(root=root) for s in r["stderr"]])
        d = os.path.join(root, "d")
        want = [r["restored"]] if r["restored"] else []
        got = sorted(os.listdir(d))
        if got != want:
            faults.append("D: holds %r, want %r" % (got, want))
        for name in set(got) & set(want):
            path = os.path.join(d, name)
            with open(path, "rb") as f:
                if f.read() != CONTENT:
                    faults.append("%s restored with other bytes" % name)
            if int(os.stat(path).st_mtime) != SOURCE_TIME:
                faults.append("%s dated %d, want %d" % (
                    name, os.stat(path).st_mtime, SOURCE_TIME))
        return faults
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(row_main.main(ROWS, run_row))
