"""Fixtures of the package's tests: the example study, made once per session
with the programs that XCH_BIN_DIR names."""
from __future__ import annotations

import tomllib
from pathlib import Path

import pytest

import xch

EXAMPLES = Path(__file__).resolve().parent.parent / "examples"


@pytest.fixture(scope="session")
def example_study(tmp_path_factory: pytest.TempPathFactory) -> Path:
    """examples/refusal.toml with 2 seeds per point (12 runs), planned from a
    dict, run, collected and analyzed."""
    with open(EXAMPLES / "refusal.toml", "rb") as f:
        study = tomllib.load(f)
    study["seeds"]["RandomSeed"]["count"] = 2
    directory = tmp_path_factory.mktemp("example") / "study"
    xch.plan(study, directory)
    xch.run_study(directory, jobs=4)
    xch.collect(directory)
    xch.analyze(directory)
    return directory


@pytest.fixture(scope="session")
def search_studies(tmp_path_factory: pytest.TempPathFactory) -> dict[str, Path]:
    """examples/search-coop.toml (nsga2) and examples/search-abc.toml (abc),
    shortened to a few seconds each, run to their end and collected."""
    made = {}
    for method, example, changes in [
            ("nsga2", "search-coop.toml", {"evaluations": 32, "population": 16, "replications": 2}),
            ("abc", "search-abc.toml", {"evaluations": 60, "population": 20})]:
        with open(EXAMPLES / example, "rb") as f:
            study = tomllib.load(f)
        study["base"]["GMax"] = 6
        study["search"].update(changes)
        for objective in study["search"].get("objectives", []) + study["search"].get("targets", []):
            objective["generation"] = 6
        directory = tmp_path_factory.mktemp(method) / "study"
        xch.plan(study, directory)
        xch.run_study(directory, jobs=4)
        xch.collect(directory)
        made[method] = directory
    return made
