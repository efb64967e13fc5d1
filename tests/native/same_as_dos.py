#!/usr/bin/env python3
"""quildo in a terminal and QUILDO.COM under DOSBox, on the sample diskette
set with the same keys: the same screen, the same redirected bytes, the
same exit code and the same restored files.

    same_as_dos.py CASE QUILDO DOS-PROGRAMS

CASE is "screen" (standard output the terminal) or "redirected" (standard
output to a file). A difference, or a run that does not do what the case
waits for, fails; nothing is skipped.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
SAMPLES = os.path.join(REPO, "samples")
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(REPO, "tests", "dosbox"))
sys.dont_write_bytecode = True

import tmux_test  # noqa: E402
from screen_dump import read_screen  # noqa: E402

# The sample set's prompts are answered with Enter, under DOSBox by typed
# keys, in the terminal by tmux once each prompt shows: keys typed before
# quildo takes the terminal would be echoed by the shell's terminal.
PROMPTS = ["Insert DISK1", "Insert DISK2"]


def wait_for_log(path, text):
    deadline = time.monotonic() + tmux_test.WAIT_SECONDS
    while time.monotonic() < deadline:
        if os.path.exists(path):
            with open(path, "rb") as f:
                if text.encode() in f.read():
                    return
        time.sleep(0.05)
    raise tmux_test.Failure("the log never held %r" % text)


def trimmed(lines):
    lines = [l.rstrip() for l in lines]
    while lines and not lines[-1]:
        lines.pop()
    return lines


def run_dosbox(programs, work, redirected):
    scenario = os.path.join(work, "scenario")
    shutil.copytree(SAMPLES, scenario)
    with open(os.path.join(scenario, "scenario.txt"), "a") as f:
        # DOSBox's own COPY refuses /V; the test interpreter copies.
        f.write("env=COMSPEC=T:\\TESTCMD.COM\n")
        if redirected:
            f.write("stdout=OUT.TXT\n")
    out = os.path.join(work, "dosbox")
    subprocess.run([sys.executable,
                    os.path.join(REPO, "tests", "dosbox", "run-scenario"),
                    "--programs", programs, scenario, out],
                   check=True, capture_output=True)
    with open(os.path.join(out, "screen.dmp"), "rb") as f:
        screen = read_screen(f.read())
    rows = [screen.row_text(r).decode("cp437") for r in range(screen.rows)]
    with open(os.path.join(out, "exit.txt")) as f:
        code = int(f.read())
    stdout = None
    if redirected:
        with open(os.path.join(out, "stdout.bin"), "rb") as f:
            stdout = f.read()
    return trimmed(rows), code, stdout, os.path.join(out, "drives", "d")


def run_terminal(quildo, redirected, work):
    tmux_test.SAMPLE = SAMPLES
    pane = tmux_test.Pane()
    try:
        d = os.path.join(pane.root, "d")
        log = os.path.join(pane.root, "out.txt")
        # A short command line, so that the terminal does not wrap it.
        os.symlink(os.path.abspath(quildo), os.path.join(pane.root, "q"))
        pane.wait_done(pane.run("export QUILDO_DRIVE_D=" + d))
        command = "../q -q B: 'D:\\'"
        if redirected:
            command += " > ../out.txt"
        before = pane.run(command)
        for prompt in PROMPTS:
            if redirected:
                wait_for_log(log, prompt)
            else:
                pane.wait_text(prompt)
            pane.keys("Enter")
        lines = pane.wait_done(before)
        code = pane.status()
        stdout = None
        if redirected:
            with open(log, "rb") as f:
                stdout = f.read()
            lines = []
        else:
            # The last screen, printed below the command line.
            lines = lines[[i for i, l in enumerate(lines)
                           if l.endswith(command)][-1] + 1:]
        copied = os.path.join(work, "terminal-d")
        shutil.copytree(d, copied)
        return trimmed(lines), code, stdout, copied
    finally:
        pane.close()


def tree(root):
    """Every file and folder below root, folders with a trailing slash,
    files with their bytes."""
    found = {}
    for where, folders, files in os.walk(root):
        rel = os.path.relpath(where, root)
        for name in folders:
            found[os.path.normpath(os.path.join(rel, name)) + "/"] = None
        for name in files:
            with open(os.path.join(where, name), "rb") as f:
                found[os.path.normpath(os.path.join(rel, name))] = f.read()
    return found


def tree_faults(a, b):
    """How tree b differs from tree a, one line a path."""
    ta, tb = tree(a), tree(b)
    return ["%s: %s" % (p, "only DOSBox has it" if p not in tb else
                        "only the terminal has it" if p not in ta else
                        "other bytes")
            for p in sorted(set(ta) | set(tb)) if ta.get(p, 0) != tb.get(p, 0)]


def main():
    case, quildo, programs = sys.argv[1:4]
    if shutil.which("tmux") is None or shutil.which("dosbox") is None:
        print("tmux or dosbox is not installed")
        return 1
    redirected = case == "redirected"
    work = tempfile.mkdtemp(prefix="quildo-same-")
    try:
        dos = run_dosbox(programs, work, redirected)
        term = run_terminal(quildo, redirected, work)
        faults = []
        for what, a, b in (("screen", dos[0], term[0]),
                           ("exit code", dos[1], term[1]),
                           ("redirected bytes", dos[2], term[2])):
            if a != b:
                faults.append("%s:\n  DOSBox   %r\n  terminal %r" % (what, a, b))
        faults += ["restored files: " + f for f in tree_faults(dos[3], term[3])]
        for fault in faults:
            print(fault)
        return 1 if faults else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
