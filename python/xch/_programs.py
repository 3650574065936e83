"""Finding and starting the programs xch and xch-sweep.

The package is a thin layer over the installed programs, which stay the one
implementation of the model and of studies. A program is looked for, in
this order:

1. in the directory the environment variable XCH_BIN_DIR names, and only
   there when it is set (tests point it at a build tree);
2. beside the package when it is installed under a prefix: the package in
   PREFIX/lib/python3/dist-packages/xch, the programs in PREFIX/bin;
3. on PATH.
"""
from __future__ import annotations

import functools
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path
from typing import Sequence


class ProgramNotFoundError(FileNotFoundError):
    """xch or xch-sweep is not installed where the package looks for it."""


def _installed_bin_dir() -> Path | None:
    """PREFIX/bin when this file lies in PREFIX/lib/python3*/dist-packages/xch."""
    package = Path(__file__).resolve().parent
    site, python, lib = package.parent, package.parent.parent, package.parent.parent.parent
    if site.name in ("dist-packages", "site-packages") and python.name.startswith("python3") \
            and lib.name == "lib":
        return lib.parent / "bin"
    return None


@functools.lru_cache(maxsize=None)
def _find(name: str, bin_dir: str | None, path: str) -> str:
    if bin_dir is not None:
        candidate = Path(bin_dir) / name
        if os.access(candidate, os.X_OK) and candidate.is_file():
            return str(candidate.absolute())
        raise ProgramNotFoundError(f"{name} not found in XCH_BIN_DIR={bin_dir}")
    looked = []
    beside = _installed_bin_dir()
    if beside is not None:
        candidate = beside / name
        if os.access(candidate, os.X_OK) and candidate.is_file():
            return str(candidate)
        looked.append(str(beside))
    found = shutil.which(name, path=path)
    if found:
        return os.path.abspath(found)
    looked.append("PATH")
    raise ProgramNotFoundError(
        f"{name} not found (looked in {' and on '.join(looked)}; install xch, or set XCH_BIN_DIR "
        f"to the directory that holds it)")


def program(name: str) -> str:
    """The path of the program `name` ("xch" or "xch-sweep"), as found above."""
    return _find(name, os.environ.get("XCH_BIN_DIR"), os.environ.get("PATH", os.defpath))


@functools.lru_cache(maxsize=None)
def _file_options(xch: str) -> dict[str, str]:
    text = subprocess.run([xch, "--help"], capture_output=True, text=True, check=True).stdout
    options = re.findall(r"^\s+--([a-z][a-z0-9-]*) FILE\b", text, flags=re.MULTILINE)
    return {o.replace("-", "_"): f"--{o}" for o in options if o != "config"}


def file_options() -> dict[str, str]:
    """The data files xch writes on request, as {name: option}: the options of
    `xch --help` that take a FILE (but --config), e.g. network_metrics ->
    --network-metrics. Read from the program, so a file a newer xch writes is
    known without a change here."""
    return _file_options(program("xch"))


def sweep(args: Sequence[str], *, capture: bool = False,
          cwd: str | os.PathLike[str] | None = None) -> subprocess.CompletedProcess:
    """Runs `xch-sweep ARGS`. With capture, returns its standard output and
    error as text; otherwise copies both, as they come, to this process's
    sys.stderr (a notebook's too) and keeps standard error's text in the
    result for an error message."""
    command = [program("xch-sweep"), *map(str, args)]
    if capture:
        return subprocess.run(command, capture_output=True, text=True, cwd=cwd)
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               text=True, bufsize=1, cwd=cwd)
    lines = []
    assert process.stdout is not None
    for line in process.stdout:
        sys.stderr.write(line)
        sys.stderr.flush()
        lines.append(line)
        del lines[:-20]  # only the last lines go into an error message
    process.wait()
    return subprocess.CompletedProcess(command, process.returncode, "", "".join(lines))


class SweepError(RuntimeError):
    """An xch-sweep command that failed: its exit status and last output."""

    def __init__(self, args: Sequence[str], status: int, output: str):
        self.status = status
        self.output = output
        what = " ".join(["xch-sweep", *map(str, args)])
        tail = output.strip().splitlines()[-1] if output.strip() else "no message"
        super().__init__(f"{what}: exit status {status}: {tail}")


def check_sweep(args: Sequence[str], *, capture: bool = False,
                cwd: str | os.PathLike[str] | None = None) -> subprocess.CompletedProcess:
    """sweep(args), raising SweepError unless it ends with status 0 (ValueError,
    with the program's message, for a usage error: status 2)."""
    done = sweep(args, capture=capture, cwd=cwd)
    if done.returncode != 0:
        output = done.stderr if not capture else (done.stderr or done.stdout)
        if done.returncode == 2:
            raise ValueError(_message(output))
        raise SweepError(args, done.returncode, output)
    return done


def _message(output: str) -> str:
    """A program's diagnostic: its first line that names the program, else its last."""
    lines = [line for line in output.strip().splitlines() if line.strip()]
    for line in lines:
        if line.startswith(("xch-sweep: ", "xch: ")):
            return line
    return lines[-1] if lines else "no message"
