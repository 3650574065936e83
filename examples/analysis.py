#!/usr/bin/env python3
"""Reads a collected xch-sweep study and draws one figure of it.

    python3 analysis.py STUDY_DIR [OUTPUT.png] [--measure NAME]

Reads the study through the package xch (xch.Study: its tables as typed
DataFrames) and draws three panels:
  - the cooperation rate of every run's traders in the last generation, per
    point (study.results);
  - the mean cooperation rate over the generations, per point, with its
    95 % confidence band (study.summary);
  - one measure of the long table over the generations, per point
    (study.measures; --measure, default density where the study has it,
    else the first).
Needs the package xch, pandas and matplotlib (Debian python3-pandas,
python3-matplotlib); from a clone, PYTHONPATH=python finds the package.
"""
import argparse
import os

import matplotlib

matplotlib.use("Agg")  # files only, no display needed
import matplotlib.pyplot as plt

import xch


def band(axes, rows, label, colour):
    """A mean line with its confidence band (missing for points that ran once)."""
    axes.plot(rows["generation"], rows["mean"], label=label, color=colour)
    axes.fill_between(rows["generation"], rows["ci_low"], rows["ci_high"], color=colour, alpha=0.15)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("study", help="a study directory after `xch-sweep collect`")
    parser.add_argument("output", nargs="?", help="the figure (default: STUDY/analysis-python.png)")
    parser.add_argument("--measure", help="the measure of measures.csv to draw")
    args = parser.parse_args()
    output = args.output or os.path.join(args.study, "analysis-python.png")

    study = xch.Study(args.study)
    results, summary, measures = study.results, study.summary, study.measures
    # Each point's values of the study's keys, typed as the study file types
    # them: 'RefusalPayoff=-1.6 BuyerQuota=2'; a study without a grid has one point.
    points = study.plan.drop_duplicates("point").set_index("point")
    values = {p: [f"{points.at[p, k]:g}" for k in study.keys] for p in points.index}
    labels = {p: " ".join(f"{k}={v}" for k, v in zip(study.keys, vs)) or f"point {p}"
              for p, vs in values.items()}
    colours = {p: plt.cm.tab10(i % 10) for i, p in enumerate(labels)}

    figure, (runs_axes, coop_axes, measure_axes) = plt.subplots(1, 3, figsize=(16, 5))

    # Every run's cooperation rate in the last generation, all traders.
    last = results[(results["kind"] == "all") & (results["generation"] == results["generation"].max())]
    last = last.assign(coop_rate=last["cooperations"] / last["moves"])
    for i, (point, rows) in enumerate(last.groupby("point")):
        runs_axes.scatter([i] * len(rows), rows["coop_rate"], color=colours[point], alpha=0.7)
    # the values under each column of dots, the keys once below them
    runs_axes.set_xticks(range(len(values)), [" ".join(vs) or f"point {p}" for p, vs in values.items()])
    runs_axes.set_xlabel(" ".join(study.keys))
    runs_axes.set_ylabel("cooperation rate, one dot per run")
    runs_axes.set_title(f"Generation {last['generation'].max()}, all traders")

    # The mean cooperation rate with its 95 % confidence interval.
    all_traders = summary[summary["kind"] == "all"]
    for point, rows in all_traders.groupby("point"):
        band(coop_axes, rows.rename(columns=lambda c: c.removeprefix("coop_rate_")), labels[point],
             colours[point])
    coop_axes.set_xlabel("generation")
    coop_axes.set_ylabel("cooperation rate (mean, 95 % CI)")
    coop_axes.set_title("Cooperation, all traders")
    coop_axes.legend(fontsize=7)

    # One measure of the long table, for all traders where it has them; its
    # categories are the measures in the table's order.
    names = list(measures["measure"].cat.categories)
    measure = args.measure or ("density" if "density" in names else names[0])
    chosen = measures[measures["measure"] == measure]
    kinds = list(chosen["kind"].unique())
    kind = "all" if "all" in kinds else kinds[0]
    for point, rows in chosen[chosen["kind"] == kind].groupby("point"):
        band(measure_axes, rows, labels[point], colours[point])
    measure_axes.set_xlabel("generation")
    measure_axes.set_ylabel(f"{measure} (mean, 95 % CI)")
    measure_axes.set_title(f"{measure}, {kind}")

    figure.tight_layout()
    figure.savefig(output, dpi=100)
    print(f"{output}: {results['run'].nunique()} runs, {len(labels)} points, measure {measure}")


if __name__ == "__main__":
    main()
