"""A study directory of xch-sweep as pandas tables, and the commands that make one."""
from __future__ import annotations

import functools
import os
import re
import tempfile
import tomllib
from pathlib import Path
from typing import Any, Mapping

import pandas as pd

from . import _programs, _tables, _toml
from .runs import Run


class NotAStudyError(ValueError):
    """A path that is not a study directory (no directory, or no plan.csv in it)."""


class MissingTableError(FileNotFoundError):
    """A table the study does not have (yet); the message says which command writes it."""


_COLLECT = "xch-sweep collect {dir}"
_SEARCH = "xch-sweep run {dir} (a study with a [search] table)"
# Each table: its file, the command that writes it, and what a row holds.
TABLES: dict[str, tuple[str, str, str]] = {
    "plan": ("plan.csv", "xch-sweep plan STUDY {dir}",
             "one row per run: run, point, the keys, RandomSeed"),
    "design": ("design.csv", "xch-sweep plan STUDY {dir} (a study with a [sample] table)",
               "a sampled study's design, one row per point, its u_<key> values"),
    "results": ("results.csv", _COLLECT,
                "one row per run, generation and kind: the run's plan row, then its metrics"),
    "summary": ("summary.csv", _COLLECT,
                "one row per point, generation and kind: avg_score and coop_rate means, "
                "deviations and 95 % intervals"),
    "strategies": ("strategies.csv", _COLLECT,
                   "the last generation's behaviours, per point, kind and behaviour"),
    "measures": ("measures.csv", _COLLECT,
                 "the long table of measures: one row per point, generation, kind and measure"),
    "families": ("families.csv", _COLLECT,
                 "the last generation's census by behaviour family, per point and kind"),
    "outcomes": ("outcomes.csv", _COLLECT,
                 "the share of runs in each class, per point and generation, with its interval"),
    "distributions": ("distributions.csv", _COLLECT,
                      "the quantiles and modes of the runs' values, per point, generation, kind "
                      "and measure"),
    "family_history": ("family-history.csv", _COLLECT,
                       "the mean share of each family, per point, generation and kind"),
    "origins": ("origins.csv", _COLLECT,
                "where and how often each family arose, per run and kind"),
    "sensitivity": ("sensitivity.csv", "xch-sweep analyze {dir}",
                    "one row per key and index, then the noise rows"),
    "search": ("search.csv", _SEARCH + " with method nsga2",
               "one row per point an nsga2 search evaluated and objective: its round, "
               "replications, rank, the objective and its measured mean with its interval"),
    "pareto": ("pareto.csv", _SEARCH + " with method nsga2",
               "the final front of an nsga2 search, as search.csv"),
    "posterior": ("posterior.csv", _SEARCH + " with method abc",
                  "the kept particles of an abc search, closest first, with their weights"),
    "tolerances": ("tolerances.csv", _SEARCH + " with method abc",
                   "one row per round of an abc search: its evaluations, tolerance and acceptance"),
}


def _table(name: str) -> property:
    file, _, rows = TABLES[name]

    def get(self: "Study") -> pd.DataFrame:
        return self.table(name)

    get.__doc__ = f"DIR/{file}, {rows} (read once, then kept)."
    return property(get)


class Study:
    """A study directory that xch-sweep planned (and ran, collected, analyzed).

    Each table is a property that reads its CSV file once and keeps the
    DataFrame: plan, design, results, summary, strategies, measures, families,
    outcomes, distributions, family_history, origins, sensitivity, search,
    pareto, posterior, tolerances. Columns are typed as the files document them: counts
    as integers (nullable Int64 where a column has empty fields), the study's
    keys as the study file types them (integer keys int64, real keys
    float64), kind, class, family, measure and behaviour as ordered
    categoricals in the files' order. A table the study does not have raises
    MissingTableError, naming the command that writes it.

    >>> study = xch.Study("study")
    >>> study.keys
    ['RefusalPayoff', 'BuyerQuota']
    >>> last = study.summary.query("generation == 20 and kind == 'all'")
    """

    def __init__(self, path: str | os.PathLike[str]):
        """Opens the study directory at path. Raises NotAStudyError when path is
        no directory or holds no plan.csv and study.toml."""
        self.path = Path(path)
        if not self.path.is_dir():
            raise NotAStudyError(f"{self.path} is not a study: there is no such directory")
        for file in ("plan.csv", "study.toml"):
            if not (self.path / file).is_file():
                raise NotAStudyError(
                    f"{self.path} is not a study: it has no {file} (xch-sweep plan STUDY "
                    f"{self.path}, or xch.plan, makes one)")
        self._tables: dict[str, pd.DataFrame] = {}

    def __repr__(self) -> str:
        return f"xch.Study({str(self.path)!r})"

    @functools.cached_property
    def study_file(self) -> dict[str, Any]:
        """The study file as planned (DIR/study.toml), as tomllib reads it."""
        with open(self.path / "study.toml", "rb") as f:
            return tomllib.load(f)

    @functools.cached_property
    def keys(self) -> list[str]:
        """The keys the study varies, in the study file's order: those of [grid],
        [sample.ranges] or [search.ranges] (empty for a study of one point)."""
        return list(self._varied())

    @functools.cached_property
    def key_types(self) -> dict[str, type]:
        """Each varied key's type, int or float, and RandomSeed's: a key of
        xch.ini by its type there (a real key stays real where the study file
        gives it whole numbers), another by the TOML values given for it."""
        types = {"RandomSeed": int}
        for key, values in self._varied().items():
            known = _tables.KEY_TYPES.get(key)
            if known is None:
                whole = all(isinstance(v, int) and not isinstance(v, bool) for v in values)
                known = int if whole else float
            types[key] = known
        return types

    def _varied(self) -> dict[str, list[Any]]:
        """Each varied key with the values the study file gives for it."""
        study = self.study_file
        if "grid" in study:
            return {k: list(v) if isinstance(v, list) else [v] for k, v in study["grid"].items()}
        for table in ("sample", "search"):
            ranges = study.get(table, {}).get("ranges")
            if isinstance(ranges, dict):
                return {k: [r.get("min"), r.get("max")] if isinstance(r, dict) else [r]
                        for k, r in ranges.items()}
        return {}

    def table(self, name: str) -> pd.DataFrame:
        """The table name (a key of xch.study.TABLES: "results", "family_history",
        ...) as a DataFrame, read once and then cached."""
        if name not in self._tables:
            file, command, _ = TABLES[name]
            path = self.path / file
            if not path.is_file():
                raise MissingTableError(
                    f"{path} does not exist: {command.format(dir=self.path)} writes it")
            self._tables[name] = _tables.read_csv(path.read_text(encoding="utf-8"),
                                                  self.key_types)
        return self._tables[name]

    plan = _table("plan")
    design = _table("design")
    results = _table("results")
    summary = _table("summary")
    strategies = _table("strategies")
    measures = _table("measures")
    families = _table("families")
    outcomes = _table("outcomes")
    distributions = _table("distributions")
    family_history = _table("family_history")
    origins = _table("origins")
    sensitivity = _table("sensitivity")
    search = _table("search")
    pareto = _table("pareto")
    posterior = _table("posterior")
    tolerances = _table("tolerances")

    def status(self) -> dict[str, int]:
        """The runs by state, as `xch-sweep status DIR` counts them:
        {"runs": 48, "pending": 0, "running": 0, "done": 48, "failed": 0}."""
        done = _programs.check_sweep(["status", self.path], capture=True)
        first = done.stdout.splitlines()[0] if done.stdout else ""
        counts = {word: int(n) for n, word in re.findall(r"(\d+) ([a-z]+)", first)}
        if "runs" not in counts:
            raise _programs.SweepError(["status", self.path], done.returncode, done.stdout)
        return counts

    def run_files(self, run: int) -> Run:
        """Run number `run`'s files, through `xch-sweep show DIR RUN [FILE]`: an
        xch.Run whose keys are the run's keys and whose attributes (report,
        metrics, traits, ...) are read when first used. ValueError when run is
        not one of the study's."""
        return Run(_StudyRunFiles(self.path, int(run)))

    def clear(self) -> None:
        """Forgets the tables read so far, so that the next use reads them again
        (after another collect)."""
        self._tables.clear()


class _StudyRunFiles:
    """A done run's files in a study's records, read through xch-sweep show."""

    def __init__(self, directory: Path, run: int):
        self.directory, self.run = directory, run
        self.keys_text = _programs.check_sweep(["show", directory, run], capture=True).stdout

    def text(self, file: str) -> str | None:
        done = _programs.sweep(["show", self.directory, self.run, file], capture=True)
        if done.returncode == 1:
            return None  # the run is not done or did not write the file
        if done.returncode != 0:
            raise _programs.SweepError(["show", self.directory, self.run, file],
                                       done.returncode, done.stderr)
        return done.stdout


def plan(study: str | os.PathLike[str] | Mapping[str, Any],
         directory: str | os.PathLike[str]) -> Study:
    """Plans a study into directory, as `xch-sweep plan STUDY DIR`, and returns
    it. study is the path of a study file, or a dict shaped like one:

    >>> xch.plan({"base": {"GMax": 20}, "grid": {"RefusalPayoff": [-1.6, 0.0]},
    ...           "seeds": {"RandomSeed": {"first": 1, "count": 8}}}, "study")

    A study file that xch-sweep refuses raises ValueError with its message."""
    if isinstance(study, Mapping):
        # Planned from a scratch directory, so that an error names study.toml
        # and its line, not the scratch path.
        with tempfile.TemporaryDirectory(prefix="xch-study-") as scratch:
            Path(scratch, "study.toml").write_text(_toml.dumps(study), encoding="utf-8")
            _programs.check_sweep(["plan", "study.toml", Path(directory).absolute()], cwd=scratch)
    else:
        _programs.check_sweep(["plan", study, directory])
    return Study(directory)


def run_study(directory: str | os.PathLike[str], jobs: int | None = None) -> dict[str, int]:
    """Runs every run of the study that is not done yet, as `xch-sweep run DIR
    [-j JOBS]` (default: every CPU), its progress on sys.stderr, and returns
    the counts of status(). Raises SweepError when runs failed or could not be
    run (xch.Study(directory).status() and `xch-sweep status` list them)."""
    _programs.check_sweep(["run", directory, *(["-j", jobs] if jobs else [])])
    return Study(directory).status()


def collect(directory: str | os.PathLike[str], partial: bool = False) -> Study:
    """Collects the study's tables, as `xch-sweep collect DIR [--partial]`, and
    returns the study."""
    _programs.check_sweep(["collect", directory, *(["--partial"] if partial else [])])
    return Study(directory)


def analyze(directory: str | os.PathLike[str], measure: str | None = None,
            kind: str | None = None, generation: int | None = None) -> Study:
    """Writes DIR/sensitivity.csv, as `xch-sweep analyze DIR [--measure M]
    [--kind K] [--generation G]`, and returns the study."""
    options = [(f"--{name}", value) for name, value in
               (("measure", measure), ("kind", kind), ("generation", generation)) if value is not None]
    _programs.check_sweep(["analyze", directory, *[x for pair in options for x in pair]])
    return Study(directory)
