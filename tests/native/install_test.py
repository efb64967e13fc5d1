#!/usr/bin/env python3
"""cmake --install of the build into an empty prefix: the program in bin/,
its manual page, gzipped, with the sections a user looks for, in
share/man/man1/.

    install_test.py CMAKE BUILD-DIR
"""
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile

SECTIONS = ["NAME", "SYNOPSIS", "DESCRIPTION", "DISK LISTS", "OPTIONS",
            "ENVIRONMENT", "KEYS", "EXIT STATUS", "FILES", "EXAMPLES"]


def main():
    cmake, build = sys.argv[1:3]
    with tempfile.TemporaryDirectory(prefix="quildo-install-") as prefix:
        subprocess.run([cmake, "--install", build, "--prefix", prefix],
                       check=True, capture_output=True)
        faults = []
        program = os.path.join(prefix, "bin", "quildo")
        if not os.access(program, os.X_OK):
            faults.append("no program at bin/quildo")
        page = os.path.join(prefix, "share", "man", "man1", "quildo.1.gz")
        try:
            with gzip.open(page, "rt") as f:
                text = f.read()
            found = re.findall(r"^\.SH (.*)$", text, re.MULTILINE)
            missing = [s for s in SECTIONS if s not in found]
            if missing:
                faults.append("the manual page lacks %s" % missing)
            for variable in ("QUILDO_DRIVE_C", "QUILDO_DRIVE_"):
                if variable not in text:
                    faults.append("the manual page never names " + variable)
            # The page as man formats it, every warning on.
            if shutil.which("groff") is None:
                faults.append("groff is not installed (tools/setup)")
            else:
                warnings = subprocess.run(
                    ["groff", "-man", "-ww", "-z"], input=text,
                    capture_output=True, text=True).stderr
                if warnings:
                    faults.append("groff warns: " + warnings.strip())
        except FileNotFoundError:
            faults.append("no manual page at share/man/man1/quildo.1.gz")
    for f in faults:
        print("FAIL install: " + f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
