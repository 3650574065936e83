"""xch.run and xch.model against xch's own files."""
from __future__ import annotations

import re
import subprocess
from pathlib import Path

import pytest

import xch
from csvcheck import assert_matches_csv, dtype_names
from xch import _programs, _tables

PARAMS = {"GMax": 4, "IMax": 6, "RefusalPayoff": -1.6, "MutationRate": 0.01, "BuyerQuota": 2}
DATE = re.compile(rb"^Current Date and Time: .*$", re.MULTILINE)


def xch_itself(directory: Path, options: list[str]) -> subprocess.CompletedProcess:
    directory.mkdir()
    return subprocess.run([_programs.program("xch"), *options], cwd=directory,
                          capture_output=True, check=True)


def test_a_run_gives_xchs_own_files_and_report(tmp_path: Path) -> None:
    names = sorted(_programs.file_options())
    assert {"metrics", "network", "network_metrics", "strategies", "traits", "trades"} <= set(names)
    run = xch.run(PARAMS, record=names, seed=7)
    assert run.keys == {**PARAMS, "RandomSeed": 7}
    sets = [x for k, v in {**PARAMS, "RandomSeed": 7}.items() for x in ("--set", f"{k}={v}")]
    files = [x for n in names for x in (f"--{n.replace('_', '-')}", f"{n.replace('_', '-')}.csv")]
    itself = xch_itself(tmp_path / "xch", sets + files)
    # Byte for byte, but the date line, which says when the run ran.
    assert DATE.sub(b"", run.report.encode("utf-8", "surrogateescape")) == DATE.sub(b"", itself.stdout)
    assert DATE.search(itself.stdout)
    for name in names:
        text = (tmp_path / "xch" / f"{name.replace('_', '-')}.csv").read_text()
        assert run.text(name) == text, name
        assert_matches_csv(getattr(run, name), text)
    assert dtype_names(run.metrics)["kind"] == "category[PureBuyer,PureSeller,BuyerSeller,all]"
    assert dtype_names(run.network)["payoffs"] == "int64"
    assert dtype_names(run.network_metrics)["pairs"] == "Int64"  # empty but for all
    assert dtype_names(run.trades)["payoff"] == "float64"


def test_only_what_was_recorded_and_the_short_report() -> None:
    run = xch.run({"GMax": 2}, record="metrics", trader_report=False)
    assert len(run.metrics) == 2 * 4
    assert "RandomSeed" not in run.keys
    with pytest.raises(AttributeError, match="traits.csv"):
        run.traits
    full = xch.run({"GMax": 2})
    assert len(full.report.splitlines()) > len(run.report.splitlines())


@pytest.mark.parametrize("call, message", [
    (lambda: xch.run({"RefusalPayof": -1}), r"^xch: .*unknown key 'RefusalPayof'; did you mean 'RefusalPayoff'\?$"),
    (lambda: xch.run({"GMax": 2.5}), r"^xch: --set GMax=2.5: GMax expects an integer$"),
    (lambda: xch.run({"RefusalPayoff": "x"}), r"^xch: --set RefusalPayoff=x: RefusalPayoff expects a decimal number$"),
    (lambda: xch.run({"GMax": True}), r"boolean"),
    (lambda: xch.run({"GMax": 1}, record=["metrics", "ledger"]), r"^xch records no ledger: it records .*network_metrics"),
    (lambda: xch.run({"RandomSeed": 1}, seed=2), r"RandomSeed is given twice"),
    (lambda: xch.model(["coop_rat"]), r"no output coop_rat: an output is one of coop_rate, "),
    (lambda: xch.model(["p_cc"]), r"p_cc is a trait of a kind of trader"),
    (lambda: xch.model(["density:PureBuyer"]), r"density is a measure of all traders only"),
    (lambda: xch.model(["coop_rate:Buyer"]), r"no kind Buyer"),
])
def test_bad_input_raises_value_error(call, message: str) -> None:
    with pytest.raises(ValueError, match=message):
        call()


def test_a_failed_run_raises_with_its_status_and_diagnostic() -> None:
    with pytest.raises(xch.RunError) as error:
        xch.run({"TraderCount": 10})
    assert error.value.status == 3
    assert error.value.stderr.startswith("Assertion failed: ")
    assert "exit status 3: Assertion failed:" in str(error.value)


def test_the_key_types_are_xchs() -> None:
    # xch names the type a key expects when given a word; all 24 keys.
    assert len(_tables.KEY_TYPES) == 24
    for key, kind in _tables.KEY_TYPES.items():
        with pytest.raises(ValueError) as error:
            xch.run({key: "x"})
        want = "an integer" if kind is int else "a decimal number"
        assert str(error.value).endswith(f"{key} expects {want}"), key


def test_a_real_is_given_so_that_xch_reads_the_same_float() -> None:
    assert xch.runs.format_value("MutationRate", 0.1) == "0.1"
    assert xch.runs.format_value("MutationRate", 5e-4) == "0.0005"
    assert xch.runs.format_value("GMax", 20.0) == "20"
    assert xch.run({"GMax": 3.0}).metrics["generation"].max() == 3


def test_a_model_gives_the_runs_own_values() -> None:
    outputs = ["coop_rate", "avg_score:PureSeller", "wallflowers", "density", "loyalty_mean:PureBuyer",
               "p_cc:PureSeller", "states:PureBuyer", "coop_rate:BuyerSeller"]
    base = {"GMax": 5, "IMax": 8, "TraderCount": 12, "PureBuyerCount": 6, "PureSellerCount": 6,
            "BuySellCount": 0}
    coop = xch.model(outputs, 4, base=base, seed=3)
    values = coop({"RefusalPayoff": -1.2, "BuyerQuota": 1.6})  # BuyerQuota 2, the nearest
    run = xch.run({**base, "RefusalPayoff": -1.2, "BuyerQuota": 2},
                  record=["metrics", "network_metrics", "traits"], seed=3)
    m = run.metrics.set_index(["generation", "kind"])
    n = run.network_metrics.set_index(["generation", "kind"])
    t = run.traits[(run.traits["generation"] == 4) & (run.traits["kind"] == "PureSeller")]
    b = run.traits[(run.traits["generation"] == 4) & (run.traits["kind"] == "PureBuyer")]
    assert list(values) == outputs
    assert values["coop_rate"] == m.at[(4, "all"), "cooperations"] / m.at[(4, "all"), "moves"]
    assert values["avg_score:PureSeller"] == m.at[(4, "PureSeller"), "avg_score"]
    assert values["wallflowers"] == m.at[(4, "all"), "wallflowers"]
    assert values["density"] == n.at[(4, "all"), "density"]
    assert values["loyalty_mean:PureBuyer"] == n.at[(4, "PureBuyer"), "loyalty_mean"]
    assert values["p_cc:PureSeller"] == pytest.approx(t["p_cc"].dropna().mean(), rel=1e-15)
    assert values["states:PureBuyer"] == b["states"].mean()
    assert values["coop_rate:BuyerSeller"] != values["coop_rate:BuyerSeller"]  # none: NaN
    last = xch.model(["avg_score"], base=base, seed=3)({"RefusalPayoff": -1.2, "BuyerQuota": 2})
    assert last["avg_score"] == m.at[(5, "all"), "avg_score"]
    with pytest.raises(ValueError, match="no generation 9"):
        xch.model(["coop_rate"], 9, base=base)({})


MARKET_OUTPUTS = ["cc_share", "dd_share:PureBuyer", "trade_payoff", "refusal_payoff:PureSeller",
                  "wallflower_share", "isolated_share", "score_mean", "score_sd:PureBuyer",
                  "seller_gain", "efficiency"]


@pytest.mark.parametrize("point", [2, 5])
def test_a_models_market_measures_and_classes_are_collects(example_study: Path, point: int) -> None:
    # The mean of the model's values over a point's runs is measures.csv's
    # mean, and of class:NAME outcomes.csv's share.
    study = xch.Study(example_study)
    classes = [f"class:{c}" for c in xch.runs.CLASSES]
    model = xch.model(MARKET_OUTPUTS + classes, base=study.study_file["base"])
    runs = study.plan[study.plan["point"] == point]
    values = [model({k: row[k] for k in study.keys} | {"RandomSeed": int(row["RandomSeed"])})
              for _, row in runs.iterrows()]
    last = int(study.measures["generation"].max())
    measures = study.measures[(study.measures["point"] == point) & (study.measures["generation"] == last)]
    for output in MARKET_OUTPUTS:
        name, _, kind = output.partition(":")
        row = measures[(measures["measure"] == name) & (measures["kind"] == (kind or "all"))]
        assert sum(v[output] for v in values) / len(values) == pytest.approx(row["mean"].iloc[0], rel=1e-12), output
    outcomes = study.outcomes[(study.outcomes["point"] == point) & (study.outcomes["generation"] == last)]
    for name in classes:
        share = outcomes[outcomes["class"] == name[6:]]["share"].iloc[0]
        assert sum(v[name] for v in values) / len(values) == share, name
    assert sum(v[c] for v in values for c in classes) == len(values)  # one class a run


def test_a_models_market_outputs_say_what_they_are() -> None:
    with pytest.raises(ValueError, match="efficiency is a measure of all traders only"):
        xch.model(["efficiency:PureBuyer"])
    with pytest.raises(ValueError, match="class:mixed is a class of the whole market"):
        xch.model(["class:mixed:PureSeller"])
    with pytest.raises(ValueError, match="no output class:calm: .*class:isolated"):
        xch.model(["class:calm"])
