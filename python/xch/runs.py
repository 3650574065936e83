"""One run of xch from Python: xch.run, its files as xch.Run, and xch.model."""
from __future__ import annotations

import math
import numbers
import os
import subprocess
import tempfile
from pathlib import Path
from typing import Any, Iterable, Mapping, Protocol

import pandas as pd

from . import _programs, _tables

# The run's files that are text, not tables: attribute -> file name.
TEXT_FILES = {"report": "report.txt", "stderr": "stderr.txt", "version": "version.txt",
              "done": "done"}
KINDS = _tables.CATEGORIES["kind"]


class RunError(RuntimeError):
    """A run of xch that failed: a check that stopped it (exit status 3), a
    file it could not write (1), or a signal. status is the exit status
    (negative: the signal), stderr its diagnostic, report what it printed."""

    def __init__(self, status: int, stderr: str, report: str):
        self.status, self.stderr, self.report = status, stderr, report
        ending = f"signal {-status}" if status < 0 else f"exit status {status}"
        diagnostic = " ".join(stderr.split()) or "no diagnostic"
        super().__init__(f"xch failed with {ending}: {diagnostic}")


class _Files(Protocol):
    keys_text: str

    def text(self, file: str) -> str | None: ...


class _Texts:
    """Files read into memory (those of a finished xch.run)."""

    def __init__(self, texts: Mapping[str, str], keys_text: str):
        self._texts, self.keys_text = dict(texts), keys_text

    def text(self, file: str) -> str | None:
        return self._texts.get(file)


def file_name(name: str) -> str:
    """The file behind a Run attribute: report -> report.txt, network_metrics ->
    network-metrics.csv."""
    return TEXT_FILES.get(name) or name.replace("_", "-") + ".csv"


class Run:
    """The files of one run of xch. Attributes:

    - keys: the run's keys, {name: value}, as far as they were given (a run of
      a study: all of them);
    - report, stderr (and for a run of a study version, done): texts;
    - each data file as a DataFrame typed as the study tables are: metrics,
      network, network_metrics, strategies, traits, trades, and whichever
      other files xch wrote (market, lineage, ...), read when first used.

    An attribute whose file the run did not write raises AttributeError.
    text(name) gives a file's text as xch wrote it.
    """

    def __init__(self, files: _Files):
        self._files = files
        self._frames: dict[str, pd.DataFrame] = {}
        self.keys: dict[str, int | float] = _typed_keys(files.keys_text)

    def text(self, name: str) -> str:
        """The text of the run's file name ("metrics", "network_metrics",
        "report", or a file name such as "traits.csv")."""
        file = name if "." in name or name == "done" else file_name(name)
        text = self._files.text(file)
        if text is None:
            raise AttributeError(f"the run has no {file}")
        return text

    def __getattr__(self, name: str) -> Any:
        if name.startswith("_"):
            raise AttributeError(name)
        if name in TEXT_FILES:
            return self.text(name)
        if name not in self._frames:
            self._frames[name] = _tables.read_csv(self.text(name))
        return self._frames[name]

    def __repr__(self) -> str:
        keys = ", ".join(f"{k}={v}" for k, v in self.keys.items())
        return f"<xch.Run {keys or 'with the default keys'}>"


def _typed_keys(text: str) -> dict[str, int | float]:
    """KEY=VALUE lines as {KEY: value}, each value by its key's type."""
    keys: dict[str, int | float] = {}
    for line in text.splitlines():
        key, _, value = line.partition("=")
        if key:
            keys[key] = int(value) if _tables.KEY_TYPES.get(key) is int else float(value)
    return keys


def format_value(key: str, value: Any) -> str:
    """The text of a value for `xch --set KEY=VALUE`: an integer as it is, a
    real in the shortest form that reads back as the same double (xch then
    takes its nearest 32-bit float), a whole real given for an integer key
    as an integer, a text as it is."""
    if isinstance(value, bool):
        raise ValueError(f"{key}={value!r}: a key takes a number, not a boolean")
    if isinstance(value, numbers.Integral):
        return str(int(value))
    if isinstance(value, numbers.Real):
        number = float(value)
        if _tables.KEY_TYPES.get(key) is int and number.is_integer():
            return str(int(number))
        return repr(number)
    return str(value)


def run(params: Mapping[str, Any] = {}, record: Iterable[str] = ("metrics",),
        seed: int | None = None, *, config: str | os.PathLike[str] | None = None,
        trader_report: bool = True) -> Run:
    """Runs xch once in a temporary directory and returns its files as an xch.Run.

    params: {key: value} for the keys of xch.ini, given as `--set KEY=VALUE`
      (keys not given keep xch's defaults, or config's values).
    record: the data files to write, by attribute name: "metrics", "network",
      "network_metrics", "strategies", "traits", "trades", and any other file
      option xch has (`xch --help`).
    seed: RandomSeed, when given (not also in params).
    config: an xch.ini to read (--config), instead of the defaults.
    trader_report: False leaves the last generation's per-trader section out
      of the report (--no-trader-report), N² lines for N traders.

    Raises ValueError for a record name xch does not know and, with xch's
    message, for an unknown key or a malformed value; RunError when the run
    fails (a check that stopped it, with its exit status and diagnostic).
    """
    options = _programs.file_options()
    record = list(dict.fromkeys([record] if isinstance(record, str) else record))
    unknown = [name for name in record if name not in options]
    if unknown:
        raise ValueError(f"xch records no {', '.join(unknown)}: it records "
                         f"{', '.join(sorted(options))}")
    params = dict(params)
    if seed is not None:
        if "RandomSeed" in params:
            raise ValueError("RandomSeed is given twice: in params and as seed")
        params["RandomSeed"] = seed
    texts = {k: format_value(k, v) for k, v in params.items()}
    command = [_programs.program("xch")]
    if config is not None:
        command += ["--config", str(Path(config).absolute())]
    for key, value in texts.items():
        command += ["--set", f"{key}={value}"]
    for name in record:
        command += [options[name], file_name(name)]
    if not trader_report:
        command.append("--no-trader-report")
    with tempfile.TemporaryDirectory(prefix="xch-run-") as scratch:
        done = subprocess.run(command, cwd=scratch, capture_output=True)
        report = done.stdout.decode("utf-8", "surrogateescape")
        stderr = done.stderr.decode("utf-8", "replace")
        if done.returncode == 2:
            raise ValueError(_programs._message(stderr))
        if done.returncode != 0:
            raise RunError(done.returncode, stderr, report)
        files = {"report.txt": report, "stderr.txt": stderr}
        for name in record:
            files[file_name(name)] = Path(scratch, file_name(name)).read_text(encoding="utf-8")
    return Run(_Texts(files, "".join(f"{k}={v}\n" for k, v in texts.items())))


# What model() can give: the files and columns of one run's per-run values,
# as collect takes them.
METRICS = ("traders", "min_score", "max_score", "avg_score", "moves", "cooperations",
           "defections", "offers", "refusals", "wallflowers")
NETWORK = ("trading", "partners_mean", "partners_max", "loyalty_mean", "repeat_rate")
NETWORK_ALL = ("pairs", "density", "components", "largest_component")
TRAITS = ("coop_random", "p_cc", "p_cd", "p_dc", "p_dd", "states")
MARKET = ("games", "cc", "cd", "dc", "dd", "trade_payoff", "refusal_payoff", "wallflower_payoff",
          "wallflower_cycles", "isolated", "score_mean", "score_sd", "seller_gain", "efficiency")
# The market measures of measures.csv, a run's value each: a field of the
# market file over its games, over traders x IMax, or over traders.
SHARES = {"cc_share": "cc", "cd_share": "cd", "dc_share": "dc", "dd_share": "dd"}
PER_CYCLE = {"trade_payoff": "trade_payoff", "refusal_payoff": "refusal_payoff",
             "wallflower_payoff": "wallflower_payoff", "wallflower_share": "wallflower_cycles"}
MARKET_MEASURES = (*SHARES, *PER_CYCLE, "isolated_share", "score_mean", "score_sd",
                   "seller_gain", "efficiency")
MARKET_ALL = ("seller_gain", "efficiency")
CLASSES = _tables.CATEGORIES["class"]
# The default thresholds of a study's [outcomes] table.
ISOLATED, COOPERATIVE, DEFECTING, EXPLOITATIVE = 0.5, 0.9, 0.1, 0.5
DEFAULT_IMAX = 10


def _source(name: str, kind: str, market: bool) -> str:
    """The file an output comes from, or ValueError."""
    if name == "coop_rate" or name in METRICS:
        return "metrics"
    if name in NETWORK or (name in NETWORK_ALL and kind == "all"):
        return "network_metrics"
    if name in TRAITS and kind != "all":
        return "traits"
    if market and name.startswith("class:") and name[6:] in CLASSES:
        if kind != "all":
            raise ValueError(f"{name} is a class of the whole market, not of {kind}")
        return "market"
    if market and name in MARKET_ALL and kind != "all":
        raise ValueError(f"{name} is a measure of all traders only, not of {kind}")
    if market and (name in MARKET_MEASURES or name in MARKET):
        return "market"
    if name in NETWORK_ALL:
        raise ValueError(f"{name} is a measure of all traders only, not of {kind}")
    if name in TRAITS:
        raise ValueError(f"{name} is a trait of a kind of trader: name one, e.g. {name}:PureSeller")
    market_names = (*MARKET_MEASURES, *(f"class:{c}" for c in CLASSES),
                    *(m for m in MARKET if m not in MARKET_MEASURES))
    known = ["coop_rate", *METRICS, *NETWORK, *NETWORK_ALL, *TRAITS, *(market_names if market else ())]
    raise ValueError(f"no output {name}: an output is one of {', '.join(known)}, "
                     "optionally with :KIND")


class Model:
    """A function params -> {output: value} of one run of xch; see xch.model."""

    def __init__(self, outputs: Iterable[str], generation: int | None,
                 base: Mapping[str, Any], seed: int | None):
        market = "market" in _programs.file_options()
        self.outputs = list(outputs)
        self.generation, self.base, self.seed = generation, dict(base), seed
        self._parsed = []
        for output in self.outputs:
            # class:NAME is one name; a kind follows after a further colon.
            head, _, rest = output.partition(":") if output.startswith("class:") else ("", "", output)
            name, _, kind = rest.partition(":")
            name = f"{head}:{name}" if head else name
            kind = kind or "all"
            if kind not in KINDS:
                raise ValueError(f"{output}: no kind {kind}: a kind is one of {', '.join(KINDS)}")
            self._parsed.append((output, name, kind, _source(name, kind, market)))
        self.record = ["metrics", *dict.fromkeys(s for *_, s in self._parsed if s != "metrics")]

    def __call__(self, params: Mapping[str, Any]) -> dict[str, float]:
        keys = {**self.base, **params}
        for key, value in keys.items():
            # Optimisers propose reals; an integer key takes the nearest whole number.
            if _tables.KEY_TYPES.get(key) is int and isinstance(value, numbers.Real) \
                    and not isinstance(value, numbers.Integral):
                keys[key] = int(round(float(value)))
        done = run(keys, record=self.record, seed=self.seed, trader_report=False)
        generation = self.generation
        if generation is None:
            generation = int(done.metrics["generation"].max()) if len(done.metrics) else 0
        if not (done.metrics["generation"] == generation).any():
            raise ValueError(f"the run has no generation {generation}")
        cycles = int(keys.get("IMax", DEFAULT_IMAX))
        return {output: _value(done, source, name, kind, generation, cycles)
                for output, name, kind, source in self._parsed}

    def __repr__(self) -> str:
        return f"xch.model({self.outputs!r}, generation={self.generation!r})"


def market_class(row: Mapping[str, Any], cycles: int) -> str:
    """The class of a generation's market from the all row of its market file,
    by the first rule that holds at the default thresholds, as collect
    classes it for outcomes.csv."""
    games = row["games"]
    if games == 0 or row["wallflower_cycles"] >= ISOLATED * row["traders"] * cycles:
        return "isolated"
    cooperation = (row["cc"] + row["cd"]) / games
    if cooperation >= COOPERATIVE:
        return "cooperative"
    if cooperation <= DEFECTING:
        return "defecting"
    if (row["cd"] + row["dc"]) / games >= EXPLOITATIVE:
        return "exploitative"
    return "mixed"


def _market_value(row: Mapping[str, Any], name: str, cycles: int) -> float:
    """A market measure as measures.csv takes a run's value of it."""
    if name.startswith("class:"):
        return 1.0 if market_class(row, cycles) == name[6:] else 0.0
    if name in SHARES:
        return float(row[SHARES[name]] / row["games"]) if row["games"] else math.nan
    if name in PER_CYCLE:
        return float(row[PER_CYCLE[name]] / (row["traders"] * cycles)) if row["traders"] else math.nan
    if name == "isolated_share":
        return float(row["isolated"] / row["traders"]) if row["traders"] else math.nan
    return math.nan if pd.isna(row[name]) else float(row[name])


def _value(done: Run, source: str, name: str, kind: str, generation: int,
           cycles: int = DEFAULT_IMAX) -> float:
    """One output of a run, NaN where the run has no value (no moves, no trader
    of the kind, an empty field)."""
    table = getattr(done, source)
    rows = table[(table["generation"] == generation) & (table["kind"] == kind)]
    if source == "market" and (name in MARKET_MEASURES or name.startswith("class:")):
        return _market_value(rows.iloc[0], name, cycles) if len(rows) else math.nan
    if name == "coop_rate":
        moves = rows["moves"].sum()
        return float(rows["cooperations"].sum() / moves) if len(rows) and moves else math.nan
    if source == "traits":
        values = rows[name].dropna()
        return float(values.mean()) if len(values) else math.nan
    if len(rows) == 0 or pd.isna(rows[name].iloc[0]):
        return math.nan
    return float(rows[name].iloc[0])


def model(outputs: Iterable[str], generation: int | None = None, *,
          base: Mapping[str, Any] = {}, seed: int | None = None) -> Model:
    """A model for Python's exploration, sensitivity and optimisation libraries:
    a function that takes {key: value} and returns {output: value} of one run
    of xch (xch.run) in the given generation (None: the last).

    An output is `name` or `name:KIND` (KIND PureBuyer, PureSeller,
    BuyerSeller or all; all where not given), a run's own value as
    `xch-sweep collect` takes it:
    - coop_rate: cooperations / moves; a column of the metrics file
      (avg_score, moves, wallflowers, ...);
    - a network measure (trading, partners_mean, partners_max, loyalty_mean,
      repeat_rate; for all only pairs, density, components,
      largest_component): the field of the network metrics file;
    - a trait of a kind (coop_random, p_cc, p_cd, p_dc, p_dd, states): the mean
      over the kind's traders whose field is not empty;
    - a market measure of measures.csv, from the market file: cc_share,
      cd_share, dc_share, dd_share (the field over games); trade_payoff,
      refusal_payoff, wallflower_payoff (the field over traders x IMax, what
      each event paid a trader per trade cycle), wallflower_share
      (wallflower_cycles over traders x IMax), isolated_share (isolated over
      traders), score_mean, score_sd; for all only seller_gain, efficiency;
      other columns of the market file (games, cc, isolated, ...) as they are;
    - class:NAME (all only; NAME isolated, cooperative, defecting,
      exploitative or mixed): 1.0 when the generation's market falls into the
      class by the default thresholds of a study's [outcomes] table, else
      0.0, so that its mean over runs is outcomes.csv's share.
    IMax is the run's (params, base, else xch's default 10). A value the run
    lacks (no moves, no games, no trader of the kind) is NaN. coalescence,
    which needs a run's whole lineage, is not an output: `xch-sweep collect`
    computes it for a study.

    base: keys of every run, which params override; seed: RandomSeed of every
    run (else xch's default, or base's). An integer key given a real (as
    optimisers give) takes the nearest whole number. Raises ValueError for an
    output that does not exist.

    >>> coop = xch.model(["coop_rate", "avg_score:PureSeller"], 20, base={"GMax": 20})
    >>> coop({"RefusalPayoff": -1.6, "BuyerQuota": 2})
    {'coop_rate': 0.61..., 'avg_score:PureSeller': 0.83...}
    """
    return Model(outputs, generation, base, seed)
