"""What the DOSBox measurements share: one DOSBox run of a batch file with
drives made from host directories, at a fixed cycle count, so that the BIOS
tick count inside the emulator counts emulated time and not host time.

The programs directory (QUILDO.COM, TICKS.COM and the others) is mounted as
T:, the work directory's c/ (and b/ when present) as C: (and B:).
"""

import os
import shutil
import signal
import subprocess
import tempfile
import time
from pathlib import Path

# 18.2065 ticks a second: the PIT's 1,193,182 Hz over 65,536.
TICK_SECONDS = 65536 / 1193182

CONF = """\
[sdl]
fullscreen=false
output=surface
[dosbox]
machine=svga_s3
memsize=16
[cpu]
core=normal
cputype={cputype}
cycles={cycles}
[mixer]
nosound=true
[sblaster]
sbtype=none
[gus]
gus=false
[speaker]
pcspeaker=false
tandy=off
disney=false
[midi]
mpu401=none
mididevice=none
[serial]
serial1=disabled
serial2=disabled
serial3=disabled
serial4=disabled
[autoexec]
"""


class BenchError(Exception):
    pass


def default_programs():
    """build/dev/dos of the source tree, unless QUILDO_DOS_PROGRAMS says."""
    here = Path(__file__).resolve().parent.parent
    return Path(os.environ.get("QUILDO_DOS_PROGRAMS", here / "build" / "dev" / "dos"))


def batch(lines):
    """A DOS batch file's bytes: CR LF after every line."""
    return ("\r\n".join(["@ECHO OFF"] + lines) + "\r\n").encode("latin-1")


class Work:
    """A scratch directory holding the drives of one or more runs."""

    def __init__(self, programs):
        self.programs = Path(programs).resolve()
        for name in ("QUILDO.COM", "TICKS.COM"):
            if not (self.programs / name).exists():
                raise BenchError(f"no {name} in {self.programs} (build first)")
        self._temp = tempfile.TemporaryDirectory(prefix="quildo-bench-")
        self.root = Path(self._temp.name)
        self.c = self.root / "c"
        self.c.mkdir()
        self.b = self.root / "b"

    def close(self):
        self._temp.cleanup()

    def run(self, batch_name, cycles, timeout=900, cputype="386"):
        """Runs C:\\batch_name in a fresh DOSBox; returns the wall seconds.
        TICKS.COM's time-stamp counter needs cputype "pentium_slow"."""
        home = self.root / "home"
        shutil.rmtree(home, ignore_errors=True)
        home.mkdir()
        conf = self.root / "dosbox.conf"
        conf.write_text(CONF.format(cycles=cycles, cputype=cputype))
        command = ["dosbox", "-conf", str(conf),
                   "-c", f"mount c {self.c}",
                   "-c", f"mount t {self.programs}"]
        if self.b.exists():
            command += ["-c", f"mount b {self.b} -t floppy"]
        command += ["-c", "c:", "-c", f"CALL {batch_name}", "-c", "exit"]
        env = dict(os.environ, HOME=str(home), SDL_VIDEODRIVER="dummy",
                   SDL_AUDIODRIVER="dummy",
                   XDG_CONFIG_HOME=str(home / ".config"))
        start = time.monotonic()
        with open(self.root / "dosbox.log", "wb") as log:
            process = subprocess.Popen(command, cwd=self.root, env=env,
                                       stdin=subprocess.DEVNULL, stdout=log,
                                       stderr=subprocess.STDOUT,
                                       start_new_session=True)
            try:
                process.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
                raise BenchError(f"DOSBox did not end within {timeout} s")
        return time.monotonic() - start

    def file_text(self, name):
        """A file DOS wrote on C:, found whatever its case."""
        for entry in self.c.iterdir():
            if entry.name.upper() == name.upper():
                return entry.read_text(encoding="latin-1")
        raise BenchError(f"C:\\{name} was not written (see "
                         f"{self.root / 'dosbox.log'})")

    def ticks(self, name):
        return int(self.file_text(name).split()[0])

    def cycles(self, name):
        """The time-stamp counter TICKS.COM wrote: emulated cycles."""
        _, high, low = self.file_text(name).split()
        return int(high) << 32 | int(low)

    def remove(self, name):
        for entry in self.c.iterdir():
            if entry.name.upper() == name.upper():
                entry.unlink()
