#!/usr/bin/env python3
"""The exit statuses quildo --help prints, from the one list of them in the
source, against those the manual page, docs/LINUX.md and the README list:
each names the same statuses.

    exit_statuses_test.py QUILDO SOURCE-DIR
"""
import os
import re
import subprocess
import sys


def statuses(text):
    """Every status number in text, as a set."""
    return {int(n) for n in re.findall(r"\b\d{1,3}\b", text)}


def section(text, start, end):
    """The text between the line matching start and the next matching
    end."""
    m = re.search(start + r"(.*?)" + end, text, re.S)
    return m.group(1) if m else ""


def main():
    quildo, source = sys.argv[1:3]
    help_text = subprocess.run([quildo, "--help"], capture_output=True,
                               text=True, check=True).stdout
    # "  130  ended by SIGINT": the number that starts each row.
    wanted = {int(n) for n in re.findall(
        r"^  (\d+) ", section(help_text, r"\nExit status:\n", r"\n\n"),
        re.M)}

    def read(*path):
        with open(os.path.join(source, *path)) as f:
            return f.read()

    # The first column of each row of a Markdown table, the .B lines of the
    # manual page's section.
    table = r"^\| ([\d, ]+) \|"
    listed = {
        "the manual page": statuses("\n".join(re.findall(
            r"^\.B (.*)$", section(read("src", "native", "quildo.1"),
                                   r"\.SH EXIT STATUS\n", r"\.SH "), re.M))),
        "docs/LINUX.md": statuses("\n".join(re.findall(
            table, section(read("docs", "LINUX.md"), r"## Exit status\n",
                           r"\n## "), re.M))),
        "the README": statuses("\n".join(re.findall(
            table, section(read("README.md"), r"## Exit codes\n", r"\n## "),
            re.M))),
    }
    faults = []
    if not {0, 1, 2, 3} <= wanted:
        faults.append("--help lists %s" % sorted(wanted))
    for where, got in listed.items():
        if got != wanted:
            faults.append("%s lists %s, --help %s" % (where, sorted(got),
                                                      sorted(wanted)))
    for f in faults:
        print("FAIL exit statuses: " + f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
