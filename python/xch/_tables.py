"""Reading xch's CSV files into DataFrames with their proper dtypes.

Every file xch and xch-sweep write is tidy CSV in which only an empty field is
missing. A column's dtype follows from its name, the same in every file:

- the keys of xch.ini by their type there: integer keys as int64, real keys
  as float64 (the files hold the shortest text of each 32-bit float, and its
  nearest double is what `== -1.6` in Python compares with);
- counts and numbers (run, point, generation, traders, moves, ...) as int64,
  or as the nullable Int64 where the column has empty fields;
- kind, class, family, measure and behaviour as ordered categoricals, their
  categories in the files' order (kinds and classes in the documented order,
  the others in the order they first appear);
- names and texts (trader, note, machine, ...) as strings (object);
- known reals as float64; any other column as pandas reads it.
"""
from __future__ import annotations

import csv
import io
import re
from typing import Iterable, Mapping

import pandas as pd

# The 24 keys of xch.ini and their types (docs/reference/configuration.md).
INTEGER_KEYS = ("RandomSeed", "FsmMemory", "FsmStates", "GMax", "IMax", "TraderCount",
                "PureBuyerCount", "PureSellerCount", "BuySellCount", "BuyerQuota", "SellerQuota",
                "PrintGen", "PrintIt")
REAL_KEYS = ("MutationRate", "ElitePercentPB", "ElitePercentPS", "ElitePercentBS",
             "InitExpPayoff", "RefusalPayoff", "WallflowerPayoff", "BothCoop", "BothDefect",
             "Sucker", "Temptation")
KEY_TYPES: dict[str, type] = {**{k: int for k in INTEGER_KEYS}, **{k: float for k in REAL_KEYS}}

INTEGERS = frozenset("""
    run point generation cycle traders trading moves cooperations defections offers refusals
    wallflowers payoffs trades partners_max pairs components states runs seeds reached group
    modes runs_present first_generation arisings peak_generation last_generation fixed round
    replications rank objective particle evaluations games cc cd dc dd wallflower_cycles
    isolated id parent1 parent2 elite crossover_from crossover_to origin_time destruction_time
""".split())
REALS = frozenset("""
    min_score max_score avg_score mean sd ci_low ci_high share value p_value sum_payoff
    expected_payoff partners_mean loyalty_mean repeat_rate density largest_component coop_random
    p_cc p_cd p_dc p_dd payoff trade_payoff refusal_payoff wallflower_payoff score_mean score_sd
    seller_gain efficiency min q10 q25 median q75 q90 max share_mean peak_share weight distance
    tolerance acceptance
""".split())
REAL_PATTERN = re.compile(r"^u_|_(mean|sd|ci_low|ci_high)$")
TEXTS = frozenset("""
    trader partner history machine role event move partner_move first_move method key index note
    step mutations ancestor_list moves_vs_AllC moves_vs_AllD moves_vs_TitForTat goal
""".split())
# Categoricals, with the values whose order the files document.
CATEGORIES: dict[str, tuple[str, ...]] = {
    "kind": ("PureBuyer", "PureSeller", "BuyerSeller", "all"),
    "class": ("isolated", "cooperative", "defecting", "exploitative", "mixed"),
    "family": (),
    "measure": (),
    "behaviour": (),
}
# Texts that stand for "none" besides the empty field (the phylogeny's times).
NONE_TEXTS = {"destruction_time": ["none"]}


def header(text: str) -> list[str]:
    """The column names of a CSV text."""
    return next(csv.reader(io.StringIO(text)), [])


def _dtype(column: str, key_types: Mapping[str, type]) -> str | None:
    kind = key_types.get(column, KEY_TYPES.get(column))
    if kind is int or column in INTEGERS:
        return "Int64"
    if kind is float or column in REALS or REAL_PATTERN.search(column):
        return "float64"
    if column in TEXTS or column in CATEGORIES:
        return "object"
    return None


def _categories(values: pd.Series, known: Iterable[str]) -> list[str]:
    present = list(pd.unique(values.dropna()))
    known = list(known)
    return [k for k in known if k in present] + [v for v in present if v not in known]


def read_csv(text: str, key_types: Mapping[str, type] = {}) -> pd.DataFrame:
    """A CSV text (a header line, then rows) as a DataFrame typed by the rules
    above. key_types types columns that are keys of a study (those the table
    above lacks)."""
    columns = header(text)
    dtypes = {c: d for c in columns if (d := _dtype(c, key_types)) is not None}
    # round_trip: pandas' default parser can miss the nearest double by one
    # unit in the last place; the files' figures are exact, and so stay.
    frame = pd.read_csv(io.StringIO(text), dtype=dtypes, float_precision="round_trip",
                        keep_default_na=False,
                        na_values={c: [""] + NONE_TEXTS.get(c, []) for c in columns})
    for column in frame.columns:
        if dtypes.get(column) == "Int64" and not frame[column].hasnans:
            frame[column] = frame[column].astype("int64")
        elif column in CATEGORIES:
            order = _categories(frame[column], CATEGORIES[column])
            frame[column] = pd.Categorical(frame[column], categories=order, ordered=True)
    return frame
