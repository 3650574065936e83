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
