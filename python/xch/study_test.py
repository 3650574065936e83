"""xch.Study and the xch-sweep commands, on the example study and on hand-made
tables of every kind a study may hold."""
from __future__ import annotations

import shutil
import subprocess
from pathlib import Path

import pytest

import xch
from csvcheck import assert_matches_csv, dtype_names

KINDS = "category[PureBuyer,PureSeller,all]"
POINT = {"point": "int64", "RefusalPayoff": "float64", "BuyerQuota": "int64"}
STAT = dict.fromkeys(["mean", "sd", "ci_low", "ci_high"], "float64")
METRICS = {"traders": "int64", **dict.fromkeys(["min_score", "max_score", "avg_score"], "float64"),
           **dict.fromkeys(["moves", "cooperations", "defections", "offers", "refusals",
                            "wallflowers"], "int64")}
# The example study's tables and their dtypes, but the categories of columns
# whose values depend on the runs (None).
EXAMPLE = {
    "plan": {"run": "int64", **POINT, "RandomSeed": "int64"},
    "results": {"run": "int64", **POINT, "RandomSeed": "int64", "generation": "int64",
                "kind": KINDS, **METRICS},
    "summary": {**POINT, "generation": "int64", "kind": KINDS, "runs": "int64",
                **{f"{m}_{s}": "float64" for m in ("avg_score", "coop_rate")
                   for s in ("mean", "sd", "ci_low", "ci_high")}},
    "strategies": {**POINT, "kind": "category[PureBuyer,PureSeller]", "behaviour": None,
                   "traders": "int64", "share": "float64"},
    "measures": {**POINT, "generation": "int64", "kind": KINDS, "measure": None, "runs": "int64",
                 **STAT},
    "families": {**POINT, "kind": "category[PureBuyer,PureSeller]", "family": None,
                 "traders": "int64", "share": "float64"},
    "outcomes": {**POINT, "generation": "int64",
                 "class": "category[isolated,cooperative,defecting,exploitative,mixed]", "runs": "int64",
                 **dict.fromkeys(["share", "ci_low", "ci_high"], "float64")},
    "distributions": {**POINT, "generation": "int64", "kind": KINDS, "measure": None, "runs": "int64",
                      **dict.fromkeys(["min", "q10", "q25", "median", "q75", "q90", "max"], "float64"),
                      "modes": "int64"},
    "family_history": {**POINT, "generation": "int64", "kind": "category[PureBuyer,PureSeller]",
                       "family": None, "runs": "int64", "share_mean": "float64", "ci_low": "float64",
                       "ci_high": "float64", "runs_present": "int64"},
    "origins": {"run": "int64", **POINT, "kind": "category[PureBuyer,PureSeller]", "family": None,
                "first_generation": "int64", "arisings": "int64", "peak_share": "float64",
                "peak_generation": "int64", "last_generation": "int64", "fixed": "int64"},
    "sensitivity": {"method": "object", "key": "object", "index": "object", "value": "float64",
                    "ci_low": "float64", "ci_high": "float64", "p_value": "float64",
                    "measure": "category[coop_rate]", "kind": "category[all]",
                    "generation": "int64", "note": "object"},
}


@pytest.mark.parametrize("name", EXAMPLE)
def test_every_table_of_the_example_study(example_study: Path, name: str) -> None:
    study = xch.Study(example_study)
    frame = getattr(study, name)
    assert frame is getattr(study, name), "read once and kept"
    file = xch.study.TABLES[name][0]
    assert_matches_csv(frame, (example_study / file).read_text())
    got = dtype_names(frame)
    for column, want in EXAMPLE[name].items():
        assert got[column] == want or (want is None and got[column].startswith("category[")), column
    assert set(got) == set(EXAMPLE[name])


def test_categories_in_the_files_order(example_study: Path) -> None:
    study = xch.Study(example_study)
    measures = study.measures
    first_seen = list(dict.fromkeys(measures["measure"].astype(str)))
    assert list(measures["measure"].cat.categories) == first_seen
    assert first_seen[:3] == ["traders", "trading", "partners_mean"]
    families = study.families
    assert list(families["family"].cat.categories) == list(dict.fromkeys(families["family"].astype(str)))
    # Ordered: sorting by kind keeps the documented order, not the alphabet's.
    assert list(study.results.sort_values("kind")["kind"].unique()) == ["PureBuyer", "PureSeller", "all"]


def test_keys_plan_status_and_a_runs_files(example_study: Path) -> None:
    study = xch.Study(example_study)
    assert study.keys == ["RefusalPayoff", "BuyerQuota"]
    assert study.key_types == {"RandomSeed": int, "RefusalPayoff": float, "BuyerQuota": int}
    assert study.status() == {"runs": 12, "pending": 0, "running": 0, "done": 12, "failed": 0}
    assert len(study.plan) == 12 and study.plan["run"].tolist() == list(range(1, 13))

    run = study.run_files(3)
    shown = subprocess.run([xch._programs.program("xch-sweep"), "show", str(example_study), "3",
                            "report.txt"], capture_output=True, text=True, check=True).stdout
    assert run.report == shown
    assert run.keys["RefusalPayoff"] == -1.6 and run.keys["BuyerQuota"] == 2
    assert run.keys["RandomSeed"] == 1 and run.keys["GMax"] == 20
    assert run.done.startswith("ok")
    # The run's metrics are its rows of results.csv.
    rows = study.results[study.results["run"] == 3].reset_index(drop=True)
    assert run.metrics.equals(rows[list(run.metrics.columns)])
    assert len(run.traits) == 20 * 48
    with pytest.raises(AttributeError, match="trades.csv"):
        run.trades  # not recorded by this study
    with pytest.raises(ValueError, match="13"):
        study.run_files(13)


def test_tables_are_read_again_after_clear(example_study: Path, tmp_path: Path) -> None:
    copy = tmp_path / "study"
    shutil.copytree(example_study, copy)
    study = xch.Study(copy)
    assert len(study.summary) == 6 * 20 * 3
    (copy / "summary.csv").write_text((copy / "summary.csv").read_text().splitlines()[0] + "\n")
    assert len(study.summary) == 360
    study.clear()
    assert len(study.summary) == 0


def test_errors_name_what_is_wrong(example_study: Path, tmp_path: Path) -> None:
    study = xch.Study(example_study)
    for name, command in [("design", "xch-sweep plan STUDY"), ("posterior", "xch-sweep run")]:
        with pytest.raises(xch.MissingTableError, match=command) as error:
            getattr(study, name)
        assert xch.study.TABLES[name][0] in str(error.value)
    with pytest.raises(xch.NotAStudyError, match="no such directory"):
        xch.Study(tmp_path / "nothing")
    with pytest.raises(xch.NotAStudyError, match="has no plan.csv"):
        xch.Study(tmp_path)
    # What xch-sweep refuses: its one line, naming the file, line and key.
    with pytest.raises(ValueError, match=r"study.toml:\d+: .*RefusalPayof"):
        xch.plan({"grid": {"RefusalPayof": [1.0]}, "seeds": {"RandomSeed": [1]}}, tmp_path / "bad")
    assert not (tmp_path / "bad").exists()
    with pytest.raises(ValueError, match="is not a study"):
        xch.collect(tmp_path)


# Hand-made tables of those a study may hold beside the example's, each with
# empty fields where the files may have them.
HANDMADE = {
    "outcomes.csv": ("point,RefusalPayoff,BuyerQuota,generation,class,runs,share,ci_low,ci_high\n"
                     "1,-1,1,20,isolated,0,0,0,0.3\n1,-1,1,20,cooperative,6,0.6,0.31,0.83\n"
                     "1,-1,1,20,defecting,4,0.4,0.17,0.69\n1,-1,1,20,exploitative,0,0,0,0.3\n"
                     "1,-1,1,20,mixed,0,0,0,0.3\n",
                     {**POINT, "generation": "int64",
                      "class": "category[isolated,cooperative,defecting,exploitative,mixed]",
                      "runs": "int64", "share": "float64", "ci_low": "float64",
                      "ci_high": "float64"}),
    "distributions.csv": ("point,RefusalPayoff,BuyerQuota,generation,kind,measure,runs,min,q10,q25,"
                          "median,q75,q90,max,modes\n"
                          "1,-1,1,20,all,coop_rate,10,0.01,0.02,0.05,0.5,0.93,0.95,0.97,2\n"
                          "1,-1,1,20,all,density,0,,,,,,,,\n",
                          {**POINT, "generation": "int64", "kind": "category[all]",
                           "measure": "category[coop_rate,density]", "runs": "int64",
                           **dict.fromkeys(["min", "q10", "q25", "median", "q75", "q90", "max"],
                                           "float64"), "modes": "Int64"}),
    "family-history.csv": ("point,RefusalPayoff,BuyerQuota,generation,kind,family,runs,share_mean,"
                           "ci_low,ci_high,runs_present\n"
                           "1,-1,1,1,PureSeller,c1010,10,0.25,0.2,0.3,9\n"
                           "1,-1,1,1,PureSeller,other,10,0.75,0.7,0.8,10\n"
                           "1,-1,1,1,PureBuyer,d0000,10,1,1,1,10\n",
                           {**POINT, "generation": "int64",
                            "kind": "category[PureBuyer,PureSeller]",
                            "family": "category[c1010,other,d0000]", "runs": "int64",
                            "share_mean": "float64", "ci_low": "float64", "ci_high": "float64",
                            "runs_present": "int64"}),
    "origins.csv": ("run,point,RefusalPayoff,BuyerQuota,kind,family,first_generation,arisings,"
                    "peak_share,peak_generation,last_generation,fixed\n"
                    "1,1,-1,1,PureSeller,c1010,3,2,0.95,12,20,1\n",
                    {"run": "int64", **POINT, "kind": "category[PureSeller]",
                     "family": "category[c1010]", "first_generation": "int64",
                     "arisings": "int64", "peak_share": "float64", "peak_generation": "int64",
                     "last_generation": "int64", "fixed": "int64"}),
}
KEYS = {"RefusalPayoff": "float64", "BuyerQuota": "int64"}
OBJECTIVES = {"point": "int64", "round": "int64", **KEYS, "replications": "int64", "rank": "int64",
              "objective": "int64", "measure": "category[coop_rate,avg_score]", "kind": "category[all]",
              "generation": "int64", "goal": "object", "mean": "float64", "ci_low": "float64",
              "ci_high": "float64"}
SEARCH = {
    "search": ("nsga2", OBJECTIVES),
    "pareto": ("nsga2", OBJECTIVES),
    "posterior": ("abc", {"particle": "int64", "round": "int64", **KEYS, "weight": "float64",
                          "distance": "float64"}),
    "tolerances": ("abc", {"round": "int64", "evaluations": "int64", "tolerance": "float64",
                           "acceptance": "float64"}),
}


def _handmade(directory: Path, toml: str, plan: str, tables: dict) -> xch.Study:
    directory.mkdir()
    (directory / "study.toml").write_text(toml)
    (directory / "plan.csv").write_text(plan)
    for file, (text, _) in tables.items():
        (directory / file).write_text(text)
    return xch.Study(directory)


@pytest.mark.parametrize("file", HANDMADE)
def test_the_tables_of_market_and_lineage_studies(tmp_path: Path, file: str) -> None:
    # Whole numbers given for the real key RefusalPayoff: still a real key.
    study = _handmade(tmp_path / "study",
                      "[grid]\nRefusalPayoff = [-1, 0]\nBuyerQuota = [1, 2]\n"
                      "[seeds]\nRandomSeed = { first = 1, count = 10 }\n",
                      "run,point,RefusalPayoff,BuyerQuota,RandomSeed\n1,1,-1,1,1\n", HANDMADE)
    name = file.removesuffix(".csv").replace("-", "_")
    text, want = HANDMADE[file]
    assert_matches_csv(getattr(study, name), text)
    assert dtype_names(getattr(study, name)) == want


@pytest.mark.parametrize("name", SEARCH)
def test_the_tables_of_a_search(search_studies: dict[str, Path], name: str) -> None:
    method, want = SEARCH[name]
    study = xch.Study(search_studies[method])
    assert study.keys == ["RefusalPayoff", "BuyerQuota"]
    text = (search_studies[method] / xch.study.TABLES[name][0]).read_text()
    assert_matches_csv(getattr(study, name), text)
    assert dtype_names(getattr(study, name)) == want
    if name == "search":
        # A row per point and objective; goal the target's text or the direction.
        assert len(study.search) == 2 * study.search["point"].nunique()
        assert set(study.search["goal"]) == {"1", "maximize"}


def test_a_study_of_one_point_and_an_unknown_key(tmp_path: Path) -> None:
    study = _handmade(tmp_path / "one", "[base]\nGMax = 5\n[seeds]\nRandomSeed = [1, 2]\n",
                      "run,point,RandomSeed\n1,1,1\n2,1,2\n", {})
    assert study.keys == [] and dtype_names(study.plan) == dict.fromkeys(["run", "point",
                                                                          "RandomSeed"], "int64")
    # A key xch.ini does not have (a later program's) is typed by its TOML values.
    later = _handmade(tmp_path / "later", "[grid]\nNewCount = [1, 2]\nNewRate = [1, 2.5]\n"
                      "[seeds]\nRandomSeed = [1]\n",
                      "run,point,NewCount,NewRate,RandomSeed\n1,1,1,1,1\n", {})
    assert dtype_names(later.plan) == {"run": "int64", "point": "int64", "NewCount": "int64",
                                       "NewRate": "float64", "RandomSeed": "int64"}


def test_a_sampled_design(tmp_path: Path) -> None:
    study = xch.plan({"base": {"GMax": 10},
                      "sample": {"method": "morris", "points": 2, "seed": 1,
                                 "ranges": {"RefusalPayoff": {"min": -2.0, "max": 0.0},
                                            "BuyerQuota": {"min": 1, "max": 4}}},
                      "seeds": {"RandomSeed": [1, 2]}}, tmp_path / "study")
    assert study.keys == ["RefusalPayoff", "BuyerQuota"]
    assert_matches_csv(study.design, (tmp_path / "study" / "design.csv").read_text())
    assert dtype_names(study.design) == {"point": "int64", "group": "int64", "step": "object",
                                         "key": "object", "u_RefusalPayoff": "float64",
                                         "u_BuyerQuota": "float64"}
    assert_matches_csv(study.plan, (tmp_path / "study" / "plan.csv").read_text())
    assert dtype_names(study.plan)["BuyerQuota"] == "int64"
    assert study.status() == {"runs": 12, "pending": 12, "running": 0, "done": 0, "failed": 0}
