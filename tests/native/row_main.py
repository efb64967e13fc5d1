"""The command line of a table of shell-level test rows: "--list" prints
the row names (ctest makes one test of each), "ROW QUILDO" runs one row
with the quildo program given (or "ROW ARG..." with what a table's rows
take) and says ok or each fault."""
import hashlib
import os
import subprocess
import sys


def main(rows, run_row):
    if sys.argv[1:] == ["--list"]:
        print("\n".join(rows))
        return 0
    name, *args = sys.argv[1:]
    faults = run_row(*args, rows[name])
    for f in faults:
        print("FAIL %s: %s" % (name, f))
    if not faults:
        print("ok %s" % name)
    return 1 if faults else 0


def ending_faults(done, status, stderr):
    """What differs in how a finished run ended: its exit status, and its
    standard error against the exact lines wanted (None: not compared)."""
    faults = []
    if done.returncode != status:
        faults.append("exit status %d, want %d" % (done.returncode, status))
    got = done.stderr.decode(errors="replace").splitlines()
    if stderr is not None and got != stderr:
        faults.append("stderr %r, want %r" % (got, stderr))
    return faults


# The line after the cause of a run that ended with the usage text.
HELP = "quildo: that usage text is the DOS program's; see quildo --help"


def usage_ending(*lines):
    """The standard error of a run that ended with the usage text: the
    cause, then the pointer to --help."""
    return list(lines) + [HELP]


def environment():
    """This process's environment without its own drive, set and code page
    variables, for a run that is given drives of its own."""
    return {k: v for k, v in os.environ.items()
            if not k.startswith(("QUILDO_DRIVE_", "QUILDO_DISKS_",
                                 "QUILDO_CODEPAGE"))}


def tree(root):
    """Every file below root: its bytes' digest and its time."""
    found = {}
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, root)] = (
                    hashlib.sha256(f.read()).hexdigest(),
                    os.stat(path).st_mtime_ns)
    return found


def mount_small_file_system(folder):
    """A small file system (tmpfs) mounted on folder; the command that
    takes it away again."""
    done = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs",
                           folder], capture_output=True, text=True)
    if done.returncode != 0:
        raise RuntimeError("a small file system cannot be mounted here (it "
                           "needs root): " + done.stderr.strip())
    return ["umount", folder]


def fill_up(folder):
    """folder's file system filled to its last block."""
    fill = os.open(os.path.join(folder, "FILL.BIN"), os.O_WRONLY | os.O_CREAT)
    try:
        while os.write(fill, b"\0" * 512) == 512:
            pass
    except OSError:
        pass  # the last block is taken
    os.close(fill)


def fusefat_mount(image, folder):
    """The FAT file system of image mounted on folder with fusefat; the
    command that takes it away again."""
    done = subprocess.run(["fusefat", "-o", "rw+", image, folder],
                          capture_output=True, text=True)
    if done.returncode != 0 or not os.path.ismount(folder):
        raise RuntimeError("fusefat cannot mount here (it needs /dev/fuse): "
                           + done.stderr.strip())
    return ["fusermount", "-u", folder]
