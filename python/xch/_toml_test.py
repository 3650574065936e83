"""Study files written from dicts."""
from __future__ import annotations

import tomllib
from pathlib import Path

import xch
from conftest import EXAMPLES
from xch import _toml

SEARCH = {
    "base": {"GMax": 30, "MutationRate": 5e-4, "InitExpPayoff": 1.0},
    "search": {"method": "nsga2", "seed": 7, "ranges": {
        "RefusalPayoff": {"min": -2.0, "max": 0.0},
        "MutationRate": {"min": 1e-4, "max": 0.05, "scale": "log"}},
        "objectives": [{"measure": "class:cooperative", "generation": 30, "target": 1.0},
                       {"measure": "avg_score", "kind": "all", "goal": "maximize"}]},
    "seeds": {"RandomSeed": {"first": 1, "count": 8}},
    "record": {"trades": True, "market": False},
    "grid": {"BuyerQuota": [1, 2], "Note": ['a "quoted" text\\']},
}


def test_a_study_reads_back_as_the_dict_it_was_written_from() -> None:
    text = _toml.dumps(SEARCH)
    assert tomllib.loads(text) == SEARCH
    assert "[search.ranges]" in text and "[[search.objectives]]" in text
    assert 'RandomSeed = { first = 1, count = 8 }' in text


def test_a_study_planned_from_a_dict_is_the_one_planned_from_its_file(tmp_path: Path) -> None:
    from_file = xch.plan(EXAMPLES / "refusal.toml", tmp_path / "file")
    with open(EXAMPLES / "refusal.toml", "rb") as f:
        from_dict = xch.plan(tomllib.load(f), tmp_path / "dict")
    assert (tmp_path / "dict" / "plan.csv").read_bytes() == (tmp_path / "file" / "plan.csv").read_bytes()
    assert from_dict.study_file == from_file.study_file
    assert from_dict.plan.equals(from_file.plan) and len(from_file.plan) == 48
