#!/usr/bin/env python3
"""quildo restoring from diskette images, keys from standard input. Each row
makes its images with mtools from the sample set (DISK1 holds README.TXT and
LETTER.TXT, DISK2 holds BUDGET.CSV), runs quildo once, and compares the exit
status, standard error, the files restored into D: and the images' bytes,
which no run may change.

    image_run_test.py --list
    image_run_test.py ROW QUILDO
"""
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile

import row_main

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLE = os.path.join(HERE, "sample")

DISK1 = ("README.TXT", "LETTER.TXT")
DISK2 = ("BUDGET.CSV",)
EVERYTHING = DISK1 + DISK2


def image(files, label="", source="b", damaged=None):
    """An image of a 160 KB diskette: the named files of the sample's
    folder source, and a volume label when one is given; the file named
    damaged gets a start cluster past the end of the disk."""
    return dict(files=files, label=label, source=source, damaged=damaged)


def row(images, env, restored=EVERYTHING, status=0, stderr=(),
        keys=b"\r\r\r", cwd="c", plain=None, source="B:"):
    """images: file name below {root}/img -> image(); env: the variables,
    {root} and {img} filled in; restored: the files D: must hold, each with
    the sample's bytes; plain: file name -> bytes of files that are not
    images; source: the command line's source drive."""
    return dict(images=images, env=env, restored=restored, status=status,
                stderr=list(stderr), keys=keys, cwd=cwd, plain=plain or {},
                source=source)


ROWS = {
    # Each prompt gets its image by file name, whatever the list's order.
    "by_file_name": row(
        {"disk2.img": image(DISK2), "DISK1.IMA": image(DISK1)},
        {"QUILDO_DISKS_B": "{img}/disk2.img:{img}/DISK1.IMA"}),
    # ... or by volume label.
    "by_volume_label": row(
        {"a.img": image(DISK2, "disk2"), "b.img": image(DISK1, "DISK1")},
        {"QUILDO_DISKS_B": "{img}/a.img:{img}/b.img"}),
    # ... or, when neither matches, the n-th of a folder in name order,
    # which standard error names for each prompt.
    "by_order": row(
        {"1.img": image(DISK1, "BACKUP 1"), "2.img": image(DISK2)},
        {"QUILDO_DISKS_B": "{img}"},
        stderr=["quildo: B: holds 1.img for DISK1: no image is named or "
                "labelled DISK1",
                "quildo: B: holds 2.img for DISK2: no image is named or "
                "labelled DISK2"]),
    # An image that another prompt names is not given to a prompt that no
    # image is named for: the renamed first diskette comes second in name
    # order, yet the first prompt gets it, and not DISK2.img.
    "renamed_image": row(
        {"DISK2.img": image(DISK2), "x-first.img": image(DISK1)},
        {"QUILDO_DISKS_B": "{img}"},
        stderr=["quildo: B: holds x-first.img for DISK1: no image is named "
                "or labelled DISK1"]),
    # A set with fewer images than prompts: the drive keeps its image, which
    # lacks the second diskette's file.
    "set_used_up": row(
        {"first.img": image(DISK1)}, {"QUILDO_DISKS_B": "{img}/first.img"},
        restored=DISK1, status=3,
        stderr=["quildo: not restored: B:BUDGET.CSV: missing on the source",
                "quildo: 1 entry not restored",
                "quildo: no entry of DISK2 was on B:, which held the image "
                "{img}/first.img: was DISK2 in the drive?"]),
    # A damaged file's copy fails, the others are restored.
    "damaged_file": row(
        {"disk1.img": image(DISK1, damaged="LETTER.TXT"),
         "disk2.img": image(DISK2)},
        {"QUILDO_DISKS_B": "{img}"}, restored=("README.TXT",) + DISK2,
        status=3,
        stderr=["quildo: not restored: B:LETTER.TXT: B:\\LETTER.TXT: the "
                "diskette in B: is damaged there",
                "quildo: 1 entry not restored"]),
    # Without keys the first prompt ends the run; nothing is copied.
    "no_keys": row(
        {"disk1.img": image(DISK1), "disk2.img": image(DISK2)},
        {"QUILDO_DISKS_B": "{img}"}, restored=(), keys=b"", status=2,
        stderr=["quildo: standard input ended at the prompt for DISK1"]),
    # Any drive letter: the prompts ask for A:, and A: changes.
    "drive_a": row(
        {"disk2.img": image(DISK2), "disk1.img": image(DISK1)},
        {"QUILDO_DISKS_a": "{img}/disk2.img:{img}/disk1.img"}, source="a:"),
    # DISK1's image left in for DISK2: nothing of DISK2 is there, and a
    # line says what the drive held.
    "first_diskette_left_in": row(
        {"disk1.img": image(DISK1, label="BACKUP 1")},
        {"QUILDO_DRIVE_B": "{img}/disk1.img"}, restored=DISK1, status=3,
        stderr=["quildo: not restored: B:BUDGET.CSV: missing on the source",
                "quildo: 1 entry not restored",
                "quildo: no entry of DISK2 was on B:, which held the image "
                "{img}/disk1.img (volume BACKUP 1): was DISK2 in the drive?"]),
    # One image for the whole set in QUILDO_DRIVE_B.
    "one_image_drive": row(
        {"all.img": image(EVERYTHING)}, {"QUILDO_DRIVE_B": "{img}/all.img"}),
    # C: an image too: QUILDO.CFG and the disk lists are read from it.
    "c_is_an_image": row(
        {"c.img": image(("QUILDO.CFG", "DISK1.LST", "DISK2.LST"),
                        source="c"),
         "all.img": image(EVERYTHING)},
        {"QUILDO_DRIVE_C": "{img}/c.img", "QUILDO_DRIVE_B": "{img}/all.img"},
        cwd="."),
    # A damaged QUILDO.CFG on a C: image: the open fails, the usage text
    # ends the run, and standard error says why.
    "damaged_configuration": row(
        {"c.img": image(("QUILDO.CFG", "DISK1.LST", "DISK2.LST"),
                        source="c", damaged="QUILDO.CFG"),
         "all.img": image(EVERYTHING)},
        {"QUILDO_DRIVE_C": "{img}/c.img", "QUILDO_DRIVE_B": "{img}/all.img"},
        cwd=".", restored=(), status=1,
        stderr=row_main.usage_ending("quildo: C:\\QUILDO.CFG: read fault (the diskette image is "
                "damaged there)")),
    # An image that is none stops the run before it starts.
    "not_an_image": row(
        {"disk1.img": image(DISK1)},
        {"QUILDO_DISKS_B": "{img}/disk1.img:{root}/notes.txt"},
        restored=(), status=1, plain={"notes.txt": b"just text\n" * 100},
        stderr=["quildo: {root}/notes.txt: not a FAT image (no boot sector, "
                "and not a DOS 1 diskette)"]),
    "truncated_image": row(
        {"disk1.img": image(DISK1)}, {"QUILDO_DRIVE_B": "{root}/cut.img"},
        restored=(), status=1, plain={"cut.img": "{img}/disk1.img:100000"},
        stderr=["quildo: {root}/cut.img: truncated: 100000 bytes, the boot "
                "sector gives 163840"]),
    "folder_without_images": row(
        {}, {"QUILDO_DISKS_B": "{root}/empty"}, restored=(), status=1,
        plain={"empty/.hidden": b"x"},
        stderr=["quildo: QUILDO_DISKS_B: {root}/empty: a folder without "
                "image files"]),
}


def make_image(path, disk, root):
    subprocess.run(["mformat", "-C", "-i", path, "-f", "160"] +
                   (["-v", disk["label"]] if disk["label"] else []) + ["::"],
                   check=True, capture_output=True)
    for name in disk["files"]:
        subprocess.run(["mcopy", "-i", path,
                        os.path.join(root, disk["source"], name), "::" + name],
                       check=True, capture_output=True)
    if disk["damaged"]:
        with open(path, "r+b") as f:
            b = bytearray(f.read())
            base, ext = disk["damaged"].split(".")
            # The root directory of a 160 KB diskette starts at sector 3.
            slot = b.index(base.ljust(8).encode() + ext.encode(), 3 * 512)
            b[slot + 26:slot + 28] = (4000).to_bytes(2, "little")
            f.seek(0)
            f.write(b)


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def run_row(quildo, r):
    root = tempfile.mkdtemp(prefix="quildo-images-")
    try:
        shutil.copytree(SAMPLE, root, dirs_exist_ok=True)
        img = os.path.join(root, "img")
        os.makedirs(img)
        os.makedirs(os.path.join(root, "d"))
        for name, disk in r["images"].items():
            make_image(os.path.join(img, name), disk, root)
        for name, content in r["plain"].items():
            path = os.path.join(root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            if isinstance(content, str):  # "file:n", the first n bytes
                source, n = content.format(img=img).rsplit(":", 1)
                with open(source, "rb") as f:
                    content = f.read(int(n))
            with open(path, "wb") as f:
                f.write(content)
        digests = {n: digest(os.path.join(img, n)) for n in r["images"]}
        env = row_main.environment()
        env["QUILDO_DRIVE_D"] = os.path.join(root, "d")
        env.update({k: v.format(root=root, img=img)
                    for k, v in r["env"].items()})
        done = subprocess.run([quildo, "-q", r["source"], "D:\\"], env=env,
                              cwd=os.path.join(root, r["cwd"]),
                              input=r["keys"], capture_output=True,
                              timeout=60)
        faults = row_main.ending_faults(
            done, r["status"],
            [line.format(root=root, img=img) for line in r["stderr"]])
        d = os.path.join(root, "d")
        got = sorted(os.listdir(d))
        if got != sorted(r["restored"]):
            faults.append("D: holds %r, want %r" % (got,
                                                    sorted(r["restored"])))
        for name in set(got) & set(r["restored"]):
            with open(os.path.join(d, name), "rb") as a, \
                    open(os.path.join(root, "b", name), "rb") as b:
                if a.read() != b.read():
                    faults.append("%s restored with other bytes" % name)
        for name, before in digests.items():
            if digest(os.path.join(img, name)) != before:
                faults.append("the image %s was changed" % name)
        if faults:
            faults.append("stdout was %r" % done.stdout[-400:])
        return faults
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(row_main.main(ROWS, run_row))
