#!/usr/bin/env python3
"""quildo's front end from the shell, with standard output and input not a
terminal: its own options, the drive mapping and the line it writes on
standard error. Each row runs quildo once in a fresh copy of the sample
set and compares the exit status, standard error and standard output.

    front_end_test.py --list
    front_end_test.py ROW QUILDO
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import row_main

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLE = os.path.join(HERE, "sample")

USAGE_LINE = b"Syntax Error.\r\n"
FIRST_PROMPT = b"Insert DISK1 in Drive B: and Press a key when ready.\r\n"

# In every row {root} is the copy of the sample set: b/ the diskettes, c/
# the folder of QUILDO.CFG and the disk lists, which is also where quildo
# starts unless the row says "cwd", FILES/ the destination D:\FILES.
SAMPLE_DRIVES = {"QUILDO_DRIVE_B": "{root}/b", "QUILDO_DRIVE_D": "{root}"}


def row(args, status, stderr=(), stdout=None, env=None, cwd="c",
        drives=SAMPLE_DRIVES, folders=(), files=None, stdin=b"",
        most_writes=None, most_columns=None):
    """stderr: the exact lines; stdout: a regular expression (. matching
    line ends too) the whole of standard output must match; folders: made
    below {root} before the run; files: written there (None deletes);
    stdin: the bytes of standard input, each answering a prompt;
    most_writes: the most write calls to standard output, counted by
    strace; most_columns: the most characters of any line of standard
    output."""
    environment = dict(drives)
    environment.update(env or {})
    return dict(args=args, status=status, stderr=list(stderr),
                stdout=stdout, env=environment, cwd=cwd, folders=folders,
                files=files or {}, stdin=stdin, most_writes=most_writes,
                most_columns=most_columns)


CODE_PAGES = ("437, 737, 775, 850, 852, 855, 857, 858, 860, 861, 862, 863, "
              "864, 865, 866, 869")

def caught_first(*lines):
    """The standard error of a run whose catalogue holds a line the walk
    refuses after the first prompt: read before that prompt, the line is
    named and nothing runs, so no usage text and no sum follow."""
    return list(lines)


# What a run whose redirected standard input ends at the first prompt says.
INPUT_ENDED = "quildo: standard input ended at the prompt for DISK1"

# What a run says of a catalogue file whose lines end in LF alone.
UNIX_TEXT = ("its lines end in LF alone, but QUILDO reads DOS text files, "
             "whose lines end in CR LF: convert it with unix2dos, or sed -i "
             "'s/$/\\r/'")

ROWS = {
    # The front end's own options never reach the program; --help names
    # the drives a variable may map, a diskette drive's device too, in
    # lines that an 80-column terminal shows whole.
    "help": row(["--help"], 0,
                stdout=rb"(?!.*Syntax)Usage: quildo SOURCE: "
                       rb"DRIVE:\\DESTINATION\n.*QUILDO_DRIVE_C.*"
                       rb"QUILDO_DRIVE_X .*/dev/fd0 or /dev/sdb\n.*"
                       rb"QUILDO_DISKS_X.*",
                most_columns=80),
    "help_short": row(["-h"], 0,
                      stdout=rb"Usage: quildo .*\nExit status:\n  0 .*"
                             rb"  3 .*  131 .*See quildo\(1\)\.\n",
                      most_columns=80),
    "version": row(["--version"], 0, stdout=rb"quildo \d+\.\d+\.\d+\n"),
    # Whatever follows them; after the command line they are the program's.
    "help_with_more": row(["--help", "B:"], 0,
                          stdout=rb"(?!.*Syntax)Usage: quildo .*"),
    "version_after": row(["B:", "D:\\FILES", "--version"], 2,
                         stdout=re.escape(FIRST_PROMPT) + rb".*",
                         stderr=[INPUT_ENDED]),

    # The code page: --codepage before the command line wins over
    # QUILDO_CODEPAGE; one that is no DOS code page quildo knows stops the
    # run before anything.
    "codepage_option_over_variable": row(
        ["--codepage", "850", "B:", "D:\\FILES"], 0, stdin=b"\r\r",
        env={"QUILDO_CODEPAGE": "1252"},
        stdout=re.escape(FIRST_PROMPT) + rb".*"),
    "codepage_unknown": row(
        ["--codepage=1252", "B:", "D:\\FILES"], 1, stdout=b"",
        stderr=["quildo: --codepage 1252: no DOS code page quildo knows (%s)"
                % CODE_PAGES]),
    "codepage_variable_unknown": row(
        ["B:", "D:\\FILES"], 1, env={"QUILDO_CODEPAGE": "utf-8"},
        stdout=b"",
        stderr=["quildo: QUILDO_CODEPAGE=utf-8: no DOS code page quildo "
                "knows (%s)" % CODE_PAGES]),
    "codepage_without_number": row(
        ["--codepage"], 1, stdout=b"",
        stderr=["quildo: --codepage wants the number of a DOS code page, "
                "such as 850"]),
    # The options before the command line come in any order, a value
    # after a blank or an equals sign; one without its value stops the run.
    "options_in_any_order": row(
        ["--report={root}/run.csv", "-q", "--check", "--codepage", "850",
         "B:", "D:\\FILES"], 0, stdin=b"\r\r",
        stdout=re.escape(FIRST_PROMPT) + rb".*", stderr=[]),
    "report_without_file": row(
        ["--check", "--report"], 1, stdout=b"",
        stderr=["quildo: --report wants the file to write the report in"]),
    "manifest_with_empty_file": row(
        ["--manifest=", "B:", "D:\\FILES"], 1, stdout=b"",
        stderr=["quildo: --manifest wants the file to write the manifest "
                "in"]),

    # A drive of the command line that no variable maps, or whose variable
    # names no folder, stops the run before the program starts.
    "source_unmapped": row(
        ["B:", "D:\\FILES"], 1, drives={"QUILDO_DRIVE_D": "{root}"},
        stderr=["quildo: drive B: is not mapped: set QUILDO_DRIVE_B to the "
                "folder it stands for"], stdout=b""),
    "destination_unmapped": row(
        ["B:", "d:\\FILES"], 1, drives={"QUILDO_DRIVE_B": "{root}/b"},
        stderr=["quildo: drive D: is not mapped: set QUILDO_DRIVE_D to the "
                "folder it stands for"], stdout=b""),
    "mapping_names_no_folder": row(
        ["B:", "D:\\FILES"], 1, env={"QUILDO_DRIVE_D": "{root}/gone"},
        stderr=["quildo: drive D: cannot be used: QUILDO_DRIVE_D={root}/gone: "
                "no such folder"], stdout=b""),
    "mapping_names_no_image": row(
        ["B:", "D:\\FILES"], 1, env={"QUILDO_DRIVE_B": "{root}/disk1.img"},
        stderr=["quildo: drive B: cannot be used: QUILDO_DRIVE_B="
                "{root}/disk1.img: no such image file"], stdout=b""),
    "set_folder_missing": row(
        ["B:", "D:\\FILES"], 1, env={"QUILDO_DISKS_B": "{root}/images"},
        stderr=["quildo: QUILDO_DISKS_B: {root}/images: no such folder"],
        stdout=b""),
    # With QUILDO_DRIVE_C set, C: starts in the shell's folder below it:
    # the program finds QUILDO.CFG there.
    "c_starts_in_subfolder": row(
        ["B:", "D:\\FILES"], 2, env={"QUILDO_DRIVE_C": "{root}"},
        stdout=re.escape(FIRST_PROMPT) + rb".*", stderr=[INPUT_ENDED]),
    "c_subfolder_without_dos_name": row(
        ["B:", "D:\\FILES"], 1, env={"QUILDO_DRIVE_C": "{root}"},
        cwd="Long Name", folders=["Long Name"],
        stderr=row_main.usage_ending("quildo: warning: C: starts in C:\\, as the folder name "
                "\"Long Name\" of {root}/Long Name is no DOS 8.3 name",
                "quildo: C:\\QUILDO.CFG: file not found (C: is {root})"),
        stdout=rb".*" + re.escape(USAGE_LINE) + rb".*"),

    # A folder name in the code page is a DOS name; one the code page
    # lacks is not, and the warning says why.
    "c_starts_in_national_subfolder": row(
        ["B:", "D:\\FILES"], 2, env={"QUILDO_DRIVE_C": "{root}"},
        cwd="Café", folders=["Café"],
        files={"Café/QUILDO.CFG": b"DISK1.LST\r\n",
               "Café/DISK1.LST": b"One\r\nREADME.TXT\r\n"},
        stdout=re.escape(FIRST_PROMPT) + rb".*", stderr=[INPUT_ENDED]),
    "c_subfolder_outside_the_code_page": row(
        ["B:", "D:\\FILES"], 1, env={"QUILDO_DRIVE_C": "{root}"},
        cwd="Жук", folders=["Жук"],
        stderr=row_main.usage_ending(
            "quildo: warning: C: starts in C:\\, as the folder name \"Жук\" "
            "of {root}/Жук cannot be named in code page 437",
            "quildo: {root}/Жук cannot be named in code page 437, so DOS "
            "does not see it",
            "quildo: C:\\QUILDO.CFG: file not found (C: is {root})"),
        stdout=rb".*" + re.escape(USAGE_LINE) + rb".*"),

    # A run that ends with the usage text says on standard error what
    # failed; a run that succeeds says nothing there.
    "whole_run": row(["B:", "D:\\FILES"], 0, stdin=b"\r\r",
                     stdout=re.escape(FIRST_PROMPT) + rb".*BUDGET.*"),
    "no_configuration": row(
        ["B:", "D:\\FILES"], 1, files={"c/QUILDO.CFG": None},
        stderr=row_main.usage_ending(
            "quildo: C:\\QUILDO.CFG: file not found (C: is {root}/c)"),
        stdout=rb".*" + re.escape(USAGE_LINE) + rb".*"),
    "one_half_of_the_command_line": row(
        ["b:"], 1, stderr=row_main.usage_ending("quildo: the command line \"B:\" is not a source "
                           "drive and a destination path")),
    "disk_list_missing": row(
        ["B:", "D:\\FILES"], 1, stdin=b"\r\r",
        files={"c/QUILDO.CFG": b"DISK1.LST\r\nNOPE.LST\r\n"},
        stderr=caught_first("quildo: C:\\QUILDO.CFG line 2: C:\\NOPE.LST cannot be "
                "opened: file not found (C: is {root}/c)")),
    "disk_list_line_refused": row(
        ["B:", "D:\\FILES"], 1, stdin=b"\r\r",
        files={"c/DISK2.LST": b"Disk two\r\nA\"B\r\n"},
        stderr=caught_first("quildo: C:\\DISK2.LST line 2: \"A\"B\" cannot name a file: "
                "a character that no DOS file name holds")),
    # A list written in UTF-8: the line is shown as DOS reads it, in code
    # page 437, and a second line says how to convert the file.
    "disk_list_line_in_utf8": row(
        ["B:", "D:\\FILES"], 1, stdin=b"\r\r",
        files={"c/DISK2.LST": "Disk two\r\nΩμέγα.txt\r\n".encode()},
        stderr=caught_first(
            "quildo: C:\\DISK2.LST line 2: \"%s\" cannot name a file: "
            "a line of 13 characters or more is read as a DIR listing line, "
            "and no blank ends the name in its first 8"
            % "Ωμέγα.txt".encode().decode("cp437"),
            "quildo: C:\\DISK2.LST: its names are UTF-8, but DOS text files "
            "are in code page 437: convert it with iconv -f UTF-8 -t CP437")),
    # After DISK1.LST is done, the next line of QUILDO.CFG is the one that
    # fails, though the list was read last.
    "configuration_line_refused": row(
        ["B:", "D:\\FILES"], 1, stdin=b"\r\r",
        files={"c/QUILDO.CFG": b"DISK1.LST\r\nA+B.LST\r\n"},
        stderr=caught_first("quildo: C:\\QUILDO.CFG line 2: \"A+B.LST\" is no DOS name of "
                "a disk list file")),
    # The line that fails is named however many came before it, and as it
    # stands, its bytes outside printable ASCII escaped.
    **{"entry_refused_after_%d" % n: row(
        ["B:", "D:\\FILES"], 1, stdin=b"\r",
        files={"c/DISK1.LST": b"Disk one\r\n" + b"README.TXT\r\n" * n +
               b" Directory of B:\\\x01\r\n"},
        stderr=caught_first(
            "quildo: C:\\DISK1.LST line %d: \" Directory of B:\\\\x01\" "
            "cannot name a file: a blank inside the name (a line of DIR's "
            "own: a list made with DIR > FILE keeps one header line, then the "
            "file lines only)" % (n + 2)))
        for n in (3, 30000)},
    # Catalogue files written on Linux: each refused at its first line
    # that holds an LF, with the hint; the same files in CR LF restore.
    "configuration_in_lf": row(
        ["B:", "D:\\FILES"], 1, files={"c/QUILDO.CFG": b"DISK1.LST\nDISK2.LST\n"},
        stderr=row_main.usage_ending("quildo: C:\\QUILDO.CFG line 1: " + UNIX_TEXT)),
    "disk_list_in_lf": row(
        ["B:", "D:\\FILES"], 1,
        files={"c/DISK1.LST": b"Disk one\nREADME.TXT\nLETTER.TXT\n"},
        stderr=row_main.usage_ending("quildo: C:\\DISK1.LST line 1: " + UNIX_TEXT)),
    "entry_in_lf": row(
        ["B:", "D:\\FILES"], 1, stdin=b"\r",
        files={"c/DISK1.LST": b"Disk one\r\nREADME.TXT\nLETTER.TXT\r\n"},
        stderr=caught_first("quildo: C:\\DISK1.LST line 2: " + UNIX_TEXT)),
    # A list made with DIR > DISK1.LST: its second header line is taken
    # for a file (its columns give ".eri"), its third refused with a hint.
    "list_made_by_dir": row(
        ["B:", "D:\\FILES"], 1, stdin=b"\r",
        files={"c/DISK1.LST": b" Volume in drive B is BACKUP 1\r\n"
                              b" Volume Serial Number is 1A2B-3C4D\r\n"
                              b" Directory of B:\\\r\n\r\n"
                              b"README   TXT       251 12-22-26  10:04a\r\n"
                              b"        1 file(s)        251 bytes\r\n"},
        stderr=caught_first(
            "quildo: C:\\DISK1.LST line 3: \" Directory of B:\\\" cannot "
            "name a file: a blank inside the name (a line of DIR's own: a "
            "list made with DIR > FILE keeps one header line, then the file "
            "lines only)")),
    # A catalogue file saved with a UTF-8 byte-order mark: the mark is
    # three bytes of its first line to DOS, and the line says so.
    "configuration_with_byte_order_mark": row(
        ["B:", "D:\\FILES"], 1,
        files={"c/QUILDO.CFG": b"\xef\xbb\xbfDISK1.LST\r\nDISK2.LST\r\n"},
        stderr=row_main.usage_ending(
            "quildo: C:\\QUILDO.CFG line 1: it starts with a UTF-8 "
            "byte-order mark: save it without one"),
        stdout=rb".*" + re.escape(USAGE_LINE) + rb".*"),
    "configuration_names_device": row(
        ["B:", "D:\\FILES"], 1, stdin=b"\r\r",
        files={"c/QUILDO.CFG": b"DISK1.LST\r\nPRN\r\n"},
        stderr=caught_first("quildo: C:\\QUILDO.CFG line 2: PRN is a device, not a disk "
                "list file")),
    "destination_missing": row(
        ["B:", "D:\\NOSUCH"], 1,
        stderr=row_main.usage_ending("quildo: the destination D:\\NOSUCH is not a directory"),
        stdout=re.escape(USAGE_LINE) + rb".*"),
    "destination_a_file": row(
        ["B:", "D:\\FILES\\A.TXT", "/Y"], 1, files={"FILES/A.TXT": b"A"},
        stderr=row_main.usage_ending("quildo: the destination D:\\FILES\\A.TXT is not a "
                "directory"),
        stdout=re.escape(USAGE_LINE) + rb".*"),
    "interpreter_missing": row(
        ["B:", "D:\\FILES"], 1, stdin=b"\r", env={"COMSPEC": "C:\\NO.COM"},
        stderr=row_main.usage_ending("quildo: the command interpreter C:\\NO.COM cannot be "
                "started: file not found")),

    # Redirected output reaches the host in blocks of 4 KB, and at each
    # prompt, with the bytes unchanged: 2 prompts and 8,070 bytes here.
    "output_in_blocks": row(
        ["B:", "D:\\FILES"], 0, stdin=b"\r\r", most_writes=2 + 2 + 1,
        files={"c/DISK1.LST": b"Many\r\n" + b"README.TXT\r\n" * 200},
        stdout=re.escape(FIRST_PROMPT + b"<ESC> Quits.\r\n" +
                         b"    Copying B:README.TXT   to D:\\FILES\r\n" * 200
                         + b"\r\n" + FIRST_PROMPT.replace(b"1", b"2") +
                         b"<ESC> Quits.\r\n" +
                         b"    Copying B:BUDGET.CSV   to D:\\FILES\r\n\r\n")),
}


# The line that sums a run, without -q: the files the checks found
# restored and their bytes (the sample's B: holds 7 + 7 + 4), the
# diskettes given, the seconds, and the entries not restored, which it
# counts in place of the line of their count.
SUMMARY = r"quildo: %s restored from %s in \d+\.\d s"
for _name, _stdin, _files, _status, _lines in [
        ("summary_of_a_whole_run", b"\r\r", {}, 0,
         [SUMMARY % (r"3 files \(18 bytes\)", "2 diskettes")]),
        ("summary_of_a_run_quit_at_the_second_prompt", b"\r\x1b", {}, 2,
         [SUMMARY % (r"2 files \(14 bytes\)", "1 diskette")]),
        ("summary_with_an_entry_not_restored", b"\r\r",
         {"c/DISK2.LST": b"Disk two\r\nBUDGET.CSV\r\nGONE.TXT\r\n"}, 3,
         [r"quildo: not restored: B:GONE\.TXT: missing on the source",
          SUMMARY % (r"3 files \(18 bytes\)", "2 diskettes") +
          r"; 1 entry not restored"]),
        # A listing line's name is shown without the blanks of its columns.
        ("summary_with_a_listing_line_not_restored", b"\r\r",
         {"c/DISK2.LST": b"Disk two\r\nBUDGET.CSV\r\n"
                         b"GONE               12 12-22-26  10:04a\r\n"}, 3,
         [r"quildo: not restored: B:GONE\.: missing on the source",
          SUMMARY % (r"3 files \(18 bytes\)", "2 diskettes") +
          r"; 1 entry not restored"]),
        ("summary_of_one_file", b"\r\r",
         {"c/DISK1.LST": b"One\r\nREADME.TXT\r\n",
          "c/QUILDO.CFG": b"DISK1.LST\r\n"}, 0,
         [SUMMARY % (r"1 file \(7 bytes\)", "1 diskette")])]:
    ROWS[_name] = dict(row(["B:", "D:\\FILES"], _status, stdin=_stdin,
                           files=_files), summary=_lines)


# Signals sent in the middle of a walk over one diskette of many entries,
# once its first progress lines are out: the run ends with the signal's
# status long before the diskette is done.
WALK_ENTRIES = 200000
for _name, _signo in [("sigint_in_a_walk", signal.SIGINT),
                      ("sigterm_in_a_walk", signal.SIGTERM),
                      ("sighup_in_a_walk", signal.SIGHUP),
                      ("sigquit_in_a_walk", signal.SIGQUIT)]:
    ROWS[_name] = {"interrupt": _signo}


def run_interrupt(quildo, signo):
    root = tempfile.mkdtemp(prefix="quildo-front-")
    try:
        shutil.copytree(SAMPLE, root, dirs_exist_ok=True)
        with open(os.path.join(root, "c", "DISK1.LST"), "wb") as f:
            f.write(b"Many\r\n" + b"README.TXT\r\n" * WALK_ENTRIES)
        env = {k: v for k, v in os.environ.items()
               if not k.startswith("QUILDO_DRIVE_")}
        env.update({k: v.format(root=root) for k, v in SAMPLE_DRIVES.items()})
        log = os.path.join(root, "restore.log")
        with open(log, "wb") as out:
            p = subprocess.Popen([quildo, "B:", "D:\\FILES"], env=env,
                                 cwd=os.path.join(root, "c"),
                                 stdin=subprocess.PIPE, stdout=out,
                                 stderr=subprocess.PIPE)
            p.stdin.write(b"\r")
            p.stdin.flush()
            # The catalogue is read whole before the first prompt: a
            # loaded machine takes a while for 200,000 entries.
            deadline = time.monotonic() + 120
            while time.monotonic() < deadline:
                with open(log, "rb") as f:
                    if f.read().count(b"Copying") >= 10:
                        break
                time.sleep(0.01)
            p.send_signal(signo)
            _, stderr = p.communicate(timeout=60)
        faults = row_main.ending_faults(
            subprocess.CompletedProcess(p.args, p.returncode, b"", stderr),
            128 + signo, ["quildo: interrupted"])
        with open(log, "rb") as f:
            copied = f.read().count(b"Copying")
        if not 10 <= copied < WALK_ENTRIES / 2:
            faults.append("%d of %d progress lines before the end"
                          % (copied, WALK_ENTRIES))
        return faults
    finally:
        shutil.rmtree(root, ignore_errors=True)


def run_row(quildo, r):
    if "interrupt" in r:
        return run_interrupt(quildo, r["interrupt"])
    root = tempfile.mkdtemp(prefix="quildo-front-")
    try:
        shutil.copytree(SAMPLE, root, dirs_exist_ok=True)
        for folder in r["folders"]:
            os.makedirs(os.path.join(root, folder))
        for name, content in r["files"].items():
            if content is None:
                os.remove(os.path.join(root, name))
            else:
                with open(os.path.join(root, name), "wb") as f:
                    f.write(content)
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("QUILDO_DRIVE_", "QUILDO_CODEPAGE"))}
        env.update({k: v.format(root=root) for k, v in r["env"].items()})
        # -q: no sum of the run (the summary rows ask for it), but the
        # front end's own options stand alone.
        own = r["args"] in (["--help"], ["-h"], ["--version"])
        command = [quildo, *([] if own or r.get("summary") else ["-q"]),
                   *(a.format(root=root) for a in r["args"])]
        trace = os.path.join(root, "writes.strace")
        if r["most_writes"] is not None:
            # The leak checker cannot run under ptrace.
            env["ASAN_OPTIONS"] = "detect_leaks=0"
            command = ["strace", "-e", "trace=write", "-o", trace, *command]
        done = subprocess.run(command, env=env,
                              cwd=os.path.join(root, r["cwd"]),
                              input=r["stdin"], capture_output=True,
                              timeout=60)
        if r.get("summary"):
            faults = row_main.ending_faults(done, r["status"], None)
            got = done.stderr.decode(errors="replace").splitlines()
            if len(got) != len(r["summary"]) or not all(
                    re.fullmatch(w, g) for w, g in zip(r["summary"], got)):
                faults.append("stderr %r, want %r" % (got, r["summary"]))
        else:
            faults = row_main.ending_faults(
                done, r["status"],
                [line.format(root=root) for line in r["stderr"]])
        if r["stdout"] is not None and \
                not re.fullmatch(r["stdout"], done.stdout, re.DOTALL):
            faults.append("stdout %r does not match %r" % (done.stdout,
                                                           r["stdout"]))
        if r["most_columns"] is not None:
            for line in done.stdout.decode(errors="replace").splitlines():
                if len(line) > r["most_columns"]:
                    faults.append("a line of %d columns, want at most %d: "
                                  "%r" % (len(line), r["most_columns"],
                                          line))
        if r["most_writes"] is not None:
            with open(trace) as f:
                writes = len(re.findall(r"^write\(1,", f.read(), re.MULTILINE))
            if writes > r["most_writes"]:
                faults.append("%d writes to standard output, want at most %d"
                              % (writes, r["most_writes"]))
        return faults
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(row_main.main(ROWS, run_row))
