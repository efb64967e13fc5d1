#!/usr/bin/env python3
"""QUILDO.COM under DOSBox with FreeDOS's COMMAND.COM as COMSPEC, as the
README gives it: COMMAND.COM taken from the FreeDOS boot diskette with
mcopy, on the drive that holds QUILDO.COM (T:), SET COMSPEC=T:\\COMMAND.COM,
then QUILDO. DOSBox's own shell refuses COPY's /V, so a run that ends with
exit code 0 and every file restored is one whose copies that interpreter
made. Each row is a scenario: the sample set, or one of tests/scenarios
whose expect/ holds the files it must leave on D:. The run must end with
exit code 0 and D: hold exactly those files, byte for byte (DOSBox keeps
no date; freedos_test.py compares dates on FreeDOS itself).

    dosbox_comspec_test.py --list
    dosbox_comspec_test.py ROW DOS-PROGRAMS BOOT-DISKETTE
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

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
SCENARIOS = os.path.join(REPO, "tests", "scenarios")


def scenario(name):
    """A scenario of tests/scenarios and the D: its expect/ holds."""
    folder = os.path.join(SCENARIOS, name)
    return folder, os.path.join(folder, "expect", "drives", "d")


# Each row: the scenario folder, and the folder whose tree D: must equal.
ROWS = {
    # Two diskettes; plain names and listing lines, MAKEFILE without an
    # extension. Every file of the diskettes' folder is named once.
    "sample_set": (os.path.join(REPO, "samples"),
                   os.path.join(REPO, "samples", "b")),
    # *.DOC and ?.DAT: each file a wildcard matches, QQ.DAT left out.
    "wildcards": scenario("check-wildcard"),
    # A directory of the diskette: every file in it, none beside it.
    "directory": scenario("check-directory-entry"),
    # A file in the way, replaced as COPY's /Y in the destination path asks.
    "destination_switch": scenario("check-destination-switch"),
}


def tree(root):
    """Every file below root by its path, with its bytes; the .keep files
    that hold an empty folder in git are none of the run's."""
    found = {}
    for where, _, files in os.walk(root):
        for name in files:
            if name == ".keep":
                continue
            path = os.path.join(where, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, root)] = f.read()
    return found


def freedos_programs(programs, boot, into):
    """QUILDO.COM and the harness's helpers, with FreeDOS's COMMAND.COM
    beside them, copied off the boot diskette as the README says."""
    os.makedirs(into)
    for name in os.listdir(programs):
        if name.upper().endswith(".COM"):
            shutil.copyfile(os.path.join(programs, name),
                            os.path.join(into, name))
    subprocess.run(["mcopy", "-i", boot, "::COMMAND.COM", into + "/"],
                   check=True, capture_output=True,
                   env=dict(os.environ, MTOOLS_SKIP_CHECK="1"))


def with_comspec(folder, into):
    """A copy of the scenario whose COMSPEC is FreeDOS's COMMAND.COM."""
    shutil.copytree(folder, into, ignore=shutil.ignore_patterns("expect"))
    path = os.path.join(into, "scenario.txt")
    with open(path) as f:
        lines = [l for l in f.read().splitlines()
                 if not l.startswith("env=COMSPEC=")]
    with open(path, "w") as f:
        f.write("\n".join(lines + ["env=COMSPEC=T:\\COMMAND.COM"]) + "\n")


def run_row(programs, boot, r):
    folder, wanted = r
    work = tempfile.mkdtemp(prefix="quildo-comspec-")
    try:
        tools = os.path.join(work, "programs")
        freedos_programs(programs, boot, tools)
        with_comspec(folder, os.path.join(work, "scenario"))
        out = os.path.join(work, "out")
        done = subprocess.run(
            [sys.executable, os.path.join(REPO, "tests", "dosbox",
                                          "run-scenario"),
             "--programs", tools, os.path.join(work, "scenario"), out],
            capture_output=True, text=True)
        if done.returncode != 0:
            return ["run-scenario failed: " + done.stderr.strip()]
        faults = []
        with open(os.path.join(out, "exit.txt")) as f:
            code = int(f.read())
        if code != 0:
            faults.append("exit code %d, want 0" % code)
        got, want = tree(os.path.join(out, "drives", "d")), tree(wanted)
        for path in sorted(set(got) | set(want)):
            name = "D:\\" + path.replace(os.sep, "\\")
            if path not in got:
                faults.append(name + " is not restored")
            elif path not in want:
                faults.append(name + " is no file of the set")
            elif got[path] != want[path]:
                faults.append(name + " holds other bytes")
        return faults
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(row_main.main(ROWS, run_row))
