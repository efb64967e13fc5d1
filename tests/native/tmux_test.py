#!/usr/bin/env python3
"""quildo in a real terminal: each case starts its own tmux server, types
into a shell there as a person would, and reads the pane back.

    tmux_test.py --list
    tmux_test.py CASE QUILDO QUILDO-PROBE

Every wait polls the pane until what it waits for shows, within a bound; a
case never sleeps for a fixed time to be right. A case that does not see
what it waits for fails; none is ever skipped.
"""
import hashlib
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "support"))
sys.dont_write_bytecode = True
from usage_text import USAGE_LINES  # noqa: E402
import row_main  # noqa: E402

SAMPLE = os.path.join(HERE, "sample")
# The shell's prompt carries the command's number, so that a wait knows
# the prompt after a command from the one before it.
PROMPT = re.compile(r"^sh(\d+)\$$")
WAIT_SECONDS = 20

# The run on the sample set, as the terminal keeps it afterwards.
SAMPLE_RUN = [
    "Insert DISK1 in Drive B: and Press a key when ready.",
    "<ESC> Quits.",
    "    Copying B:README.TXT   to D:\\FILES",
    "    Copying B:LETTER.TXT   to D:\\FILES",
    "",
    "Insert DISK2 in Drive B: and Press a key when ready.",
    "<ESC> Quits.",
    "    Copying B:BUDGET.CSV   to D:\\FILES",
    "",
]
USAGE = USAGE_LINES


class Failure(Exception):
    pass


def fail_on_usage_text(text):
    """A run that should copy but shows the usage text ended early (its
    COPY could not start, say): that is a failure, told at once rather
    than after the whole wait."""
    if "Syntax Error." in text:
        raise Failure("the run ended with the usage text:\n%s" % text)


OPEN_PANES = []


class Pane:
    """A shell in a detached tmux session of its own, in a copy of the
    sample set's C: directory; window 0 is the one typed into and read."""

    def __init__(self, width=80, height=25, term="tmux-256color"):
        OPEN_PANES.append(self)
        # A server of its own for each pane a case opens.
        self.socket = "quildo-test-%d-%d" % (os.getpid(), len(OPEN_PANES))
        self.root = tempfile.mkdtemp(prefix="quildo-tmux-")
        shutil.copytree(SAMPLE, self.root, dirs_exist_ok=True)
        self.cwd = os.path.join(self.root, "c")
        env = ["HOME=" + self.root, "LANG=C.UTF-8", "LC_ALL=C.UTF-8",
               "PS1=sh\\#$ ",
               "QUILDO_DRIVE_B=" + os.path.join(self.root, "b"),
               "QUILDO_DRIVE_D=" + self.root]
        # TERM in the pane; tmux-256color names the keys with modifiers too.
        self.tmux("start-server", ";",
                  "set-option", "-g", "default-terminal", term, ";",
                  "new-session", "-d", "-x", str(width), "-y", str(height),
                  "-c", self.cwd, *[a for e in env for a in ("-e", e)],
                  "bash", "--norc", "--noprofile")
        self.wait_for(lambda s: self.prompt_number(s) > 0, "the first prompt")

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null",
                               *args], check=True, capture_output=True,
                              text=True).stdout

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"],
                       capture_output=True)
        shutil.rmtree(self.root, ignore_errors=True)

    def screen(self, colours=False):
        return self.tmux("capture-pane", "-t", ":0", "-p",
                         *(["-e"] if colours else []))

    def lines(self):
        return [l.rstrip() for l in self.screen().split("\n")]

    def flag(self, name):
        return self.tmux("display-message", "-t", ":0", "-p",
                         "#{%s}" % name).strip()

    def keys(self, *names):
        self.tmux("send-keys", "-t", ":0", *names)

    def type(self, text):
        self.tmux("send-keys", "-t", ":0", "-l", text)
        self.tmux("send-keys", "-t", ":0", "Enter")

    def wait_for(self, test, what, colours=False, seconds=WAIT_SECONDS):
        deadline = time.monotonic() + seconds
        while True:
            s = self.screen(colours)
            if test(s):
                return s
            if time.monotonic() > deadline:
                raise Failure("waited for %s; the pane shows:\n%s" % (what, s))
            time.sleep(0.05)

    def wait_text(self, text):
        return self.wait_for(lambda s: text in s, repr(text))

    @staticmethod
    def prompt_number(screen):
        """The number of the prompt waiting on the last line, or 0."""
        lines = [l.rstrip() for l in screen.split("\n") if l.strip()]
        m = PROMPT.match(lines[-1]) if lines else None
        return int(m.group(1)) if m else 0

    def run(self, command):
        """Types command; the number of the prompt it was typed at."""
        before = self.prompt_number(self.screen())
        self.type(command)
        return before

    def wait_done(self, prompt_before):
        """Waits for the shell's next prompt; the lines above it."""
        self.wait_for(lambda s: self.prompt_number(s) > prompt_before,
                      "the shell's prompt after the run")
        lines = self.lines()
        while lines and lines[-1] == "":
            lines.pop()
        return lines[:-1]

    def status(self):
        before = self.run("echo status=$?")
        lines = self.wait_done(before)
        return int(re.match(r"^status=(\d+)", lines[-1]).group(1))

    def child_pid(self, name=None):
        """The one process under the shell, or of a pipeline the one that
        runs the program called name."""
        shell = self.flag("pane_pid")
        deadline = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < deadline:
            with open("/proc/%s/task/%s/children" % (shell, shell)) as f:
                children = f.read().split()
            if name is not None:
                children = [c for c in children if command_of(c) == name]
            if len(children) == 1:
                return int(children[0])
            time.sleep(0.05)
        raise Failure("no single process %sruns under the shell"
                      % ("" if name is None else name + " "))


def command_of(pid):
    try:
        with open("/proc/%s/comm" % pid) as f:
            return f.read().strip()
    except FileNotFoundError:
        return None  # it ended meanwhile


def expect(got, want, what):
    if got != want:
        raise Failure("%s:\n  got  %r\n  want %r" % (what, got, want))


def modes(pane, name):
    pane.wait_done(pane.run("stty -g > %s" % os.path.join(pane.root, name)))
    with open(os.path.join(pane.root, name)) as f:
        return f.read()


def check_given_back(pane, modes_before):
    """The terminal as it was: modes, a visible cursor, a shell that
    answers."""
    expect(modes(pane, "after.stty"), modes_before, "terminal modes")
    expect(pane.flag("cursor_flag"), "1", "cursor shown")
    expect(pane.flag("alternate_on"), "0", "alternate screen left")
    before = pane.run("echo alive")
    expect(pane.wait_done(before)[-1], "alive", "the shell's answer")


def run_quildo(pane, command):
    stty = modes(pane, "before.stty")
    return stty, pane.run(command)


def expect_sample_run_done(pane, before):
    """The run has ended on the sample run's screen, with exit status 0."""
    lines = pane.wait_done(before)
    expect(lines[-len(SAMPLE_RUN):], SAMPLE_RUN, "the last screen")
    expect(pane.status(), 0, "exit status")


def answer_both_prompts(pane, before):
    """Enter at DISK1's prompt, Space at DISK2's: the sample run's screen,
    and exit status 0."""
    pane.keys("Enter")
    fail_on_usage_text(pane.wait_for(
        lambda s: "Insert DISK2" in s or "Syntax Error." in s, "DISK2"))
    pane.keys("Space")
    expect_sample_run_done(pane, before)


# --- the cases ---------------------------------------------------------------

def expect_usage_ending(pane, command, stderr_line):
    """The run of command ends with the usage text, exit status 1 and the
    terminal given back; what failed comes on standard error after it."""
    stty, before = run_quildo(pane, command)
    lines = pane.wait_done(before)
    expect(lines[-len(USAGE) - 2:-2], USAGE, "the last screen")
    expect(lines[-2:], row_main.usage_ending(stderr_line),
           "the lines on standard error")
    expect(pane.status(), 1, "exit status")
    check_given_back(pane, stty)
    return pane


def case_usage_text(quildo, probe):
    return expect_usage_ending(
        Pane(), quildo + " B:", 'quildo: the command line "B:" is not a '
        'source drive and a destination path')


def case_console_as_a_disk_list(quildo, probe):
    """QUILDO.CFG naming CON with the terminal as standard input: no key
    is read as an entry; the run ends at once with the usage text and the
    line that says why."""
    pane = Pane()
    with open(os.path.join(pane.cwd, "QUILDO.CFG"), "wb") as f:
        f.write(b"CON\r\n")
    return expect_usage_ending(
        pane, quildo + " B: D:\\\\FILES", "quildo: C:\\QUILDO.CFG line 1: "
        "CON is a device, not a disk list file")


def case_sample_run(quildo, probe):
    pane = Pane()
    stty, before = run_quildo(pane, quildo + " B: D:\\\\FILES")
    s = pane.wait_for(lambda s: "Insert DISK1" in s, "the first prompt",
                      colours=True)
    expect(pane.flag("alternate_on"), "1", "the screen taken")
    expect(pane.flag("cursor_flag"), "0", "cursor hidden at the prompt")
    first = s.split("\n")[0]
    if not re.match(r"^(\x1b\[[0-9;]*m)*\x1b\[(93|1;33|33;1)m", first) or \
            not re.search(r"\x1b\[(97|1;37|37;1)m(\x1b\[[0-9;]*m)*<ESC>", s):
        raise Failure("the prompt is not yellow and bright white:\n%r" % s)
    answer_both_prompts(pane, before)
    check_given_back(pane, stty)
    return pane


def case_escape_quits(quildo, probe):
    pane = Pane()
    stty, before = run_quildo(pane, quildo + " B: D:\\\\FILES")
    pane.wait_text("Insert DISK1")
    pane.keys("Escape")
    lines = pane.wait_done(before)
    expect(lines[-2:], SAMPLE_RUN[:2], "the last screen")
    expect(pane.status(), 2, "exit status")
    check_given_back(pane, stty)
    return pane


def case_output_to_file(quildo, probe):
    """The bytes go to the file; the terminal is not drawn on, but its keys
    still answer the prompts."""
    pane = Pane()
    log = os.path.join(pane.root, "restore.log")
    stty, before = run_quildo(pane, quildo + " B: D:\\\\FILES > " + log)

    def log_holds(text):
        deadline = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < deadline:
            try:
                with open(log, "rb") as f:
                    got = f.read()
            except FileNotFoundError:
                got = b""  # the shell has not made it yet
            fail_on_usage_text(got.decode("cp437"))
            if text in got:
                return
            time.sleep(0.05)
        raise Failure("the log never held %r" % text)

    log_holds(b"Insert DISK1")
    expect(pane.flag("alternate_on"), "0", "the screen left alone")
    pane.keys("Enter")
    log_holds(b"Insert DISK2")
    pane.keys("Enter")
    lines = pane.wait_done(before)
    # The command line may wrap anywhere in the log's path.
    if not "".join(lines).endswith("restore.log") or "Insert" in "".join(lines):
        raise Failure("the terminal was drawn on:\n%s" % "\n".join(lines))
    with open(log, "rb") as f:
        expect(f.read(), "".join(l + "\r\n" for l in SAMPLE_RUN).encode(),
               "the log")
    expect(pane.status(), 0, "exit status")
    check_given_back(pane, stty)
    return pane


def case_input_from_pipe(quildo, probe):
    pane = Pane()
    stty, before = run_quildo(pane, "printf 'x\\033' | " + quildo +
                              " B: D:\\\\FILES")
    lines = pane.wait_done(before)
    fail_on_usage_text("\n".join(lines))
    expect(lines[-7:], SAMPLE_RUN[:7], "the last screen")
    expect(pane.status(), 2, "exit status")
    check_given_back(pane, stty)
    return pane


def case_not_restored(quildo, probe):
    """An entry missing on the source and one cut short at the destination:
    each gets its row on the screen, and once the terminal is given back
    its line on standard error, then the count; the exit status is 3."""
    pane = Pane()
    with open(os.path.join(pane.cwd, "QUILDO.CFG"), "wb") as f:
        f.write(b"CHECK.LST\r\n")
    with open(os.path.join(pane.cwd, "CHECK.LST"), "wb") as f:
        f.write(b"Check\r\nREADME.TXT\r\nGONE.TXT\r\nLETTER.TXT\r\n")
    # A stale LETTER.TXT that COPY cannot replace: a directory of that name.
    os.makedirs(os.path.join(pane.root, "FILES", "LETTER.TXT"))
    err = os.path.join(pane.root, "err.txt")
    stty, before = run_quildo(pane, quildo + " B: D:\\\\FILES 2> " + err)
    pane.wait_text("Insert CHECK")
    pane.keys("Enter")
    lines = pane.wait_done(before)
    expect(lines[-8:], [
        "Insert CHECK in Drive B: and Press a key when ready.",
        "<ESC> Quits.",
        "    Copying B:README.TXT   to D:\\FILES",
        "    Copying B:GONE.TXT     to D:\\FILES",
        "    Not restored: B:GONE.TXT",
        "    Copying B:LETTER.TXT   to D:\\FILES",
        "    Not restored: B:LETTER.TXT",
        ""], "the last screen")
    expect(pane.status(), 3, "exit status")
    with open(err, "rb") as f:
        expect(f.read().decode().splitlines(), [
            "quildo: not restored: B:GONE.TXT: missing on the source",
            "quildo: not restored: B:LETTER.TXT: D:\\FILES\\LETTER.TXT: a "
            "directory of that name is in the way",
            "quildo: 2 entries not restored"], "standard error")
    check_given_back(pane, stty)
    return pane


def case_terminal_too_small(quildo, probe):
    for width, height in [(80, 23), (39, 24)]:
        pane = Pane(width, height)
        stty, before = run_quildo(pane, quildo + " B: D:\\\\FILES")
        lines = pane.wait_done(before)
        message = ("quildo: the terminal is %d x %d; quildo needs at least "
                   "40 x 24" % (width, height))
        # A narrow pane wraps the line.
        got = "".join(lines)[-len(message):]
        expect(got, message, "the message")
        expect(pane.status(), 1, "exit status")
        check_given_back(pane, stty)
        pane.close()
    return pane


def case_terminal_of_24_rows(quildo, probe):
    """The default size of most terminal emulators runs the whole sample."""
    pane = Pane(80, 24)
    stty, before = run_quildo(pane, quildo + " B: D:\\\\FILES")
    pane.wait_text("Insert DISK1")
    expect(pane.lines()[0], SAMPLE_RUN[0], "the first row")
    answer_both_prompts(pane, before)
    check_given_back(pane, stty)
    return pane


def case_cursor_row_in_view(quildo, probe):
    """A 24-row terminal shows the PC's top 24 rows, and the rows down to
    the cursor's once the program writes on the 25th with the cursor
    there."""
    pane = Pane(80, 24)
    stty, before = run_quildo(pane, probe)
    s = pane.wait_text("READY")
    expect(s.split("\n")[0].rstrip(), "READY", "the top row")
    pane.keys("v")
    s = pane.wait_text("LAST ROW")
    rows = s.split("\n")
    expect(rows[23].rstrip(), "LAST ROW", "the terminal's last row")
    expect(rows[12].startswith("KEY 2F76"), True, "the rows above, one up")
    pane.keys("Escape")
    pane.wait_done(before)
    check_given_back(pane, stty)
    return pane


def case_keys(quildo, probe):
    """tmux's key names, what the terminal sends for them, and the BIOS
    code that reaches the program."""
    sent = [("a", "1E61"), ("Enter", "1C0D"), ("BSpace", "0E08"),
            ("Tab", "0F09"), ("BTab", "0F00"), ("C-a", "1E01"),
            ("M-x", "2D00"), ("Up", "48E0"), ("Left", "4BE0"),
            ("Home", "47E0"), ("DC", "53E0"), ("NPage", "51E0"),
            ("F1", "3B00"), ("F5", "3F00"), ("F12", "8600"),
            ("S-F1", "5400"), ("C-Left", "73E0"), ("M-Up", "9800"),
            ("é", "0082")]
    pane = Pane()
    stty, before = run_quildo(pane, probe)
    pane.wait_text("READY")
    for n, (name, code) in enumerate(sent):
        pane.keys(name)
        row = 13 + n % 11
        pane.wait_for(lambda s: s.split("\n")[row].startswith("KEY " + code),
                      "%s as %s on row %d" % (name, code, row + 1))
    pane.keys("Escape")
    pane.wait_done(before)
    expect(pane.status(), 2, "exit status")
    check_given_back(pane, stty)
    return pane


def case_glyphs(quildo, probe):
    pane = Pane()
    stty, before = run_quildo(pane, probe)
    s = pane.wait_text("READY")
    rows = s.split("\n")[4:12]
    low = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
    want = [low] + [bytes(range(b, b + 32)).decode("cp437")
                    for b in range(32, 256, 32)]
    want[3] = want[3][:31] + "⌂"
    want[7] = want[7][:31]  # FFh shows as a blank, cut with the rest
    expect([r.rstrip() for r in rows], [w.rstrip() for w in want], "glyphs")
    coloured = pane.screen(colours=True).split("\n")[4]
    if "44m" not in coloured:
        raise Failure("row 5 is not on blue: %r" % coloured)
    pane.keys("Escape")
    pane.wait_done(before)
    check_given_back(pane, stty)
    return pane


def case_resize_redraws(quildo, probe):
    pane = Pane()
    stty, before = run_quildo(pane, probe)
    pane.wait_text("READY")
    pane.keys("x")
    pane.wait_text("KEY 2D78")
    pane.tmux("resize-window", "-x", "40", "-y", "25")
    pane.wait_for(lambda s: "KEY 2D78" in s and max(map(len, s.split("\n")))
                  <= 40, "the narrow pane")
    pane.tmux("resize-window", "-x", "80", "-y", "25")
    pane.wait_for(lambda s: s.split("\n")[4].rstrip().endswith("▼"),
                  "the glyph row redrawn whole")
    pane.keys("Escape")
    pane.wait_done(before)
    check_given_back(pane, stty)
    return pane


def case_bell(quildo, probe):
    pane = Pane()
    pane.tmux("set-option", "-g", "bell-action", "any")
    stty, before = run_quildo(pane, probe)
    pane.wait_text("READY")
    # tmux flags a bell only on a window that is not the one shown.
    pane.tmux("new-window")
    expect(pane.flag("window_bell_flag"), "0", "no bell yet")
    pane.keys("b")
    pane.wait_text("KEY 3062")
    pane.wait_for(lambda _: pane.flag("window_bell_flag") == "1", "the bell")
    pane.keys("Escape")
    pane.wait_done(before)
    check_given_back(pane, stty)
    return pane


def signal_case(signo, status, reprints):
    def case(quildo, probe):
        pane = Pane()
        stty, before = run_quildo(pane, probe)
        pane.wait_text("READY")
        os.kill(pane.child_pid(), signo)
        lines = pane.wait_done(before)
        if reprints and "READY" not in lines:
            raise Failure("the last screen is gone:\n%s" % "\n".join(lines))
        if signo != signal.SIGSEGV:
            expect(lines[-1], "quildo: interrupted", "the line on stderr")
        got = pane.status()
        if got not in status:
            raise Failure("exit status %d, want one of %s" % (got, status))
        check_given_back(pane, stty)
        return pane
    return case


# The pane's title before each run: the one the run must give back.
TITLE_BEFORE = "title before the run"


def wait_title(pane, want):
    deadline = time.monotonic() + WAIT_SECONDS
    while True:
        got = pane.flag("pane_title")
        if got == want:
            return
        if time.monotonic() > deadline:
            raise Failure("pane title:\n  got  %r\n  want %r" % (got, want))
        time.sleep(0.05)


def title_case(term, titled, ending):
    """The sample run under TERM=term: at each prompt the pane's title says
    where the run is when the terminal takes a title (titled), and stays
    as it was otherwise; ending (a key, or a signal sent at the second
    prompt) ends the run, and the title from before is back."""
    def case(quildo, probe):
        pane = Pane(term=term)
        pane.tmux("select-pane", "-t", ":0", "-T", TITLE_BEFORE)
        stty, before = run_quildo(pane, quildo + " B: D:\\\\FILES")
        pane.wait_text("Insert DISK1")
        if titled:
            wait_title(pane, "quildo: DISK1 (1 of 2), 0 files")
        pane.keys("Enter")
        fail_on_usage_text(pane.wait_for(
            lambda s: "Insert DISK2" in s or "Syntax Error." in s, "DISK2"))
        if titled:
            wait_title(pane, "quildo: DISK2 (2 of 2), 2 files")
        else:
            # The title would be written before the drawing that shows the
            # prompt.
            expect(pane.flag("pane_title"), TITLE_BEFORE, "the pane title")
        if ending == "Escape":
            pane.keys("Escape")
            statuses = [2]
        else:
            os.kill(pane.child_pid(), ending)
            # A sanitizer's own handler may report a crash and exit with 1.
            statuses = [128 + ending] + ([1] if ending == signal.SIGSEGV
                                          else [])
        pane.wait_done(before)
        expect(pane.flag("pane_title"), TITLE_BEFORE, "the title given back")
        got = pane.status()
        if got not in statuses:
            raise Failure("exit status %d, want one of %s" % (got, statuses))
        check_given_back(pane, stty)
        return pane
    return case


def case_ctrl_c(quildo, probe):
    """Ctrl-C at a disk prompt ends the run at once: nothing is copied."""
    pane = Pane()
    stty, before = run_quildo(pane, quildo + " B: D:\\\\FILES")
    pane.wait_text("Insert DISK1")
    pane.keys("C-c")
    lines = pane.wait_done(before)
    expect(lines[-3:], SAMPLE_RUN[:2] + ["quildo: interrupted"],
           "the last screen and the line on stderr")
    expect(pane.status(), 130, "exit status")
    expect(os.listdir(os.path.join(pane.root, "FILES")), [".keep"],
           "the destination D:\\FILES")
    check_given_back(pane, stty)
    return pane


# A diskette of many small files, each of its own bytes: its copies take
# a second or more, with no key read between the prompt and the end.
MANY_FILES = 5000


def many_files_pane():
    """A pane whose C: names one diskette, MANY, of MANY_FILES entries; the
    variable that maps B: to its folder, to stand before the command; its
    files by name."""
    pane = Pane()
    folder = os.path.join(pane.root, "many")
    os.makedirs(folder)
    files = {"F%07d.DAT" % i: b"%07d " % i * 128 for i in range(MANY_FILES)}
    for name, content in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(content)
    with open(os.path.join(pane.cwd, "QUILDO.CFG"), "wb") as f:
        f.write(b"MANY.LST\r\n")
    with open(os.path.join(pane.cwd, "MANY.LST"), "wb") as f:
        f.write(b"Many\r\n" + b"".join(n.encode() + b"\r\n" for n in files))
    return pane, "QUILDO_DRIVE_B=%s " % folder, files


def last_copied(screen):
    """The number of the last file whose progress row the screen shows."""
    found = re.findall(r"Copying B:F(\d{7})\.DAT", screen)
    return int(found[-1]) if found else -1


def case_live_screen(quildo, probe):
    """The progress rows show as the copies go, within a second of the key
    and while the run still holds the screen, not only at the next wait
    for a key; then the whole diskette is restored."""
    pane, drive_b, files = many_files_pane()
    stty, before = run_quildo(pane, drive_b + quildo + " B: D:\\\\FILES")
    pane.wait_text("Insert MANY")
    pane.keys("Enter")

    def copying_live(s):
        return last_copied(s) >= 0 and pane.flag("alternate_on") == "1"
    first = last_copied(pane.wait_for(
        copying_live, "a progress row within a second of the key",
        seconds=1))
    pane.wait_for(lambda s: copying_live(s) and last_copied(s) > first,
                  "a later progress row while the copies go on", seconds=1)
    pane.wait_done(before)
    expect(pane.status(), 0, "exit status")
    expect(len(os.listdir(os.path.join(pane.root, "FILES"))),
           MANY_FILES + 1, "the files in D:\\FILES with its .keep")
    check_given_back(pane, stty)
    return pane


def seconds_to_end(pid, act):
    """Does act, then waits for process pid to end, by the process's own
    descriptor, which is readable once it has ended: the seconds from the
    end of act to the end of the process, and from its start. tmux writes
    a key to the pane as it answers send-keys, so the first starts about
    with the key, and not with the start of a tmux client, which a busy
    machine can delay by 100 ms."""
    fd = os.pidfd_open(pid)
    try:
        start = time.monotonic()
        act()
        acted = time.monotonic()
        if not select.select([fd], [], [], WAIT_SECONDS)[0]:
            raise Failure("process %d still runs" % pid)
        ended = time.monotonic()
        return ended - acted, ended - start
    finally:
        os.close(fd)


def stop_key_in_copies(key, status, piped):
    """key, typed while a diskette's copies go on, ends the run within
    100 ms with status, whether the prompt's key came from the terminal or
    from a pipe; every file in D:\\FILES is whole and nothing else is
    there."""
    def case(quildo, probe):
        pane, drive_b, files = many_files_pane()
        command = drive_b + quildo + " B: D:\\\\FILES"
        stty, before = run_quildo(pane, "yes '' | " + command if piped
                                  else command)
        pid = pane.child_pid("quildo")
        if not piped:
            pane.wait_text("Insert MANY")
            pane.keys("Enter")
        restored = os.path.join(pane.root, "FILES")
        deadline = time.monotonic() + WAIT_SECONDS
        while len(os.listdir(restored)) < 10:
            if time.monotonic() > deadline:
                raise Failure("the copies never started")
            time.sleep(0.01)
        took, most = seconds_to_end(pid, lambda: pane.keys(key))
        lines = pane.wait_done(before)
        got = pane.status()
        print("exit status %d %.1f ms after %s (%.1f ms after send-keys "
              "started)" % (got, took * 1000, key, most * 1000))
        if got != status or took > 0.1:
            raise Failure("exit status %d %d ms after %s; want %d within "
                          "100 ms" % (got, took * 1000, key, status))
        # The shell may end a pipeline that SIGINT ended with a blank line.
        expect([l for l in lines if l][-1], "quildo: interrupted",
               "the line on stderr")
        names = set(os.listdir(restored)) - {".keep"}
        if not names < set(files):
            raise Failure("D:\\FILES holds %s: no file of the diskette, or all"
                          % sorted(names - set(files))[:5])
        for name in names:
            got = read_bytes(os.path.join(restored, name))
            if got != files[name]:
                raise Failure("D:\\FILES\\%s holds %d bytes that are not "
                              "its source's %d" % (name, len(got),
                                                   len(files[name])))
        check_given_back(pane, stty)
        return pane
    return case


def case_images_run(quildo, probe):
    """The sample set from two diskette images that QUILDO_DISKS_B lists
    second disk first: each prompt gets the image of its label's file name,
    a key answers each, and the images stay as they were. B:'s folder is
    taken away, so every file restored came out of an image."""
    pane = Pane()
    folder = os.path.join(pane.root, "b")
    disks = {"disk1.img": ["README.TXT", "LETTER.TXT"],
             "disk2.img": ["BUDGET.CSV"]}
    for image, files in disks.items():
        path = os.path.join(pane.root, image)
        subprocess.run(["mformat", "-C", "-i", path, "-f", "360", "::"],
                       check=True, capture_output=True)
        subprocess.run(["mcopy", "-i", path] +
                       [os.path.join(folder, f) for f in files] + ["::"],
                       check=True, capture_output=True)
    sums = {i: sha256_of(os.path.join(pane.root, i)) for i in disks}
    originals = {f: read_bytes(os.path.join(folder, f))
                 for files in disks.values() for f in files}
    shutil.rmtree(folder)
    stty, before = run_quildo(pane, "QUILDO_DISKS_B=%s/disk2.img:%s/disk1.img "
                              "%s B: D:\\\\FILES" % (pane.root, pane.root,
                                                     quildo))
    pane.wait_text("Insert DISK1")
    answer_both_prompts(pane, before)
    restored = os.path.join(pane.root, "FILES")
    expect({f: read_bytes(os.path.join(restored, f)) for f in originals},
           originals, "the files restored")
    expect({i: sha256_of(os.path.join(pane.root, i)) for i in disks}, sums,
           "the images' bytes")
    check_given_back(pane, stty)
    return pane


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def sha256_of(path):
    return hashlib.sha256(read_bytes(path)).hexdigest()


# The presses that the PC's key table at a disk prompt discards (the first
# five) or takes, as tmux names them, with the BIOS key of each.
MODIFIED_KEYS = [("C-Up", "8DE0"), ("C-Down", "91E0"), ("M-Left", "9B00"),
                 ("M-Home", "9700"), ("M-Up", "9800"), ("C-Right", "74E0"),
                 ("C-NPage", "76E0"), ("S-F5", "5800")]
TERMINAL_TYPES = ["xterm", "xterm-256color", "screen", "screen-256color",
                  "tmux-256color", "linux", "vt100"]


def keys_under(term):
    """Under TERM=term each press is one key: the probe shows its code on
    the next row, and a press a PC has no key for shows nothing, so the x
    typed last lands right after the others."""
    def case(quildo, probe):
        pane = Pane(term=term)
        stty, before = run_quildo(pane, probe)
        pane.wait_text("READY")
        presses = [(["-l", "\x1b[1;5E"], None)]  # Ctrl with keypad 5
        presses += [([name], code) for name, code in MODIFIED_KEYS]
        presses += [(["x"], "2D78")]
        row = 13
        for names, code in presses:
            pane.keys(*names)
            if code is None:
                continue
            pane.wait_for(lambda s: s.split("\n")[row].startswith(
                "KEY " + code), "%s as %s on row %d" % (names, code, row + 1))
            row += 1
        pane.keys("Escape")
        pane.wait_done(before)
        expect(pane.status(), 2, "exit status")
        check_given_back(pane, stty)
        return pane
    return case


def screen_once_under(term):
    """The sample run quit at its first prompt leaves its screen in the
    terminal once, whether or not the terminal has an alternate screen."""
    def case(quildo, probe):
        pane = Pane(term=term)
        stty, before = run_quildo(pane, quildo + " B: D:\\\\FILES")
        pane.wait_text("Insert DISK1")
        pane.keys("Escape")
        pane.wait_done(before)
        history = pane.tmux("capture-pane", "-t", ":0", "-p", "-S", "-")
        expect(history.count("Insert DISK1"), 1,
               "the prompts in the terminal and its history")
        expect(pane.status(), 2, "exit status")
        check_given_back(pane, stty)
        return pane
    return case


def prompt_keys_under(term):
    """At the disk prompts under TERM=term the presses the program discards
    answer nothing, and each press it takes answers one prompt."""
    def case(quildo, probe):
        pane = Pane(term=term)
        stty, before = run_quildo(pane, quildo + " B: D:\\\\FILES")
        pane.wait_text("Insert DISK1")
        for name, _ in MODIFIED_KEYS[:5]:
            pane.keys(name)
        pane.keys("C-Right")
        pane.wait_text("Insert DISK2")
        pane.keys("C-NPage")
        expect_sample_run_done(pane, before)
        check_given_back(pane, stty)
        return pane
    return case


def plain_lines_under(term):
    """A terminal that cannot place the cursor, or of a type terminfo does
    not know, gets plain lines, and its keys still answer the prompts."""
    def case(quildo, probe):
        return plain_run(quildo, term)
    return case


def plain_run(quildo, term):
    pane = Pane()
    stty, before = run_quildo(pane, "TERM=%s %s B: D:\\\\FILES" %
                              (term, quildo))
    pane.wait_text("<ESC> Quits.")
    pane.keys("Enter")
    pane.wait_text("Insert DISK2")
    pane.keys("Enter")
    lines = pane.wait_done(before)
    expect(lines[-len(SAMPLE_RUN):], SAMPLE_RUN, "the lines")
    # The command line may wrap: a long path to quildo takes two rows.
    expect("".join(lines[:-len(SAMPLE_RUN)]).endswith("FILES"), True,
           "the command line kept above them")
    expect(pane.status(), 0, "exit status")
    check_given_back(pane, stty)
    return pane


CASES = {
    "plain_lines_under_dumb": plain_lines_under("dumb"),
    "plain_lines_under_unknown": plain_lines_under("no-such-terminal"),
    "ctrl_c": case_ctrl_c,
    "live_screen": case_live_screen,
    "ctrl_c_in_copies": stop_key_in_copies("C-c", 130, False),
    "ctrl_c_in_copies_keys_from_a_pipe": stop_key_in_copies("C-c", 130, True),
    "ctrl_backslash_in_copies": stop_key_in_copies("C-\\", 131, False),
    "usage_text": case_usage_text,
    "console_as_a_disk_list": case_console_as_a_disk_list,
    "sample_run": case_sample_run,
    "escape_quits": case_escape_quits,
    "output_to_file": case_output_to_file,
    "input_from_pipe": case_input_from_pipe,
    "not_restored": case_not_restored,
    "images_run": case_images_run,
    "terminal_too_small": case_terminal_too_small,
    "terminal_of_24_rows": case_terminal_of_24_rows,
    "cursor_row_in_view": case_cursor_row_in_view,
    "keys": case_keys,
    "glyphs": case_glyphs,
    "resize_redraws": case_resize_redraws,
    "sigint": signal_case(signal.SIGINT, [128 + signal.SIGINT], True),
    "sigterm": signal_case(signal.SIGTERM, [128 + signal.SIGTERM], True),
    "sighup": signal_case(signal.SIGHUP, [128 + signal.SIGHUP], False),
    # A sanitizer's own handler may report the fault and exit with 1.
    "crash": signal_case(signal.SIGSEGV, [128 + signal.SIGSEGV, 1], False),
    "title": title_case("tmux-256color", True, "Escape"),
    "title_after_sigterm": title_case("tmux-256color", True, signal.SIGTERM),
    "title_after_crash": title_case("tmux-256color", True, signal.SIGSEGV),
    "no_title_under_xterm": title_case("xterm-256color", False, "Escape"),
}


for _term in TERMINAL_TYPES:
    CASES["keys_under_" + _term] = keys_under(_term)
    CASES["screen_once_under_" + _term] = screen_once_under(_term)
    CASES["prompt_keys_under_" + _term] = prompt_keys_under(_term)


def main():
    if sys.argv[1:] == ["--list"]:
        print("\n".join(CASES))
        return 0
    name, quildo, probe = sys.argv[1:4]
    quildo += " -q"  # no sum of the run below the screens compared
    if shutil.which("tmux") is None:
        print("FAIL %s: tmux is not installed" % name)
        return 1
    try:
        CASES[name](quildo, probe)
    except Failure as f:
        print("FAIL %s: %s" % (name, f))
        return 1
    finally:
        for pane in OPEN_PANES:
            pane.close()
    print("ok %s" % name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
