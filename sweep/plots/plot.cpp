#include "sweep/plots/plot.h"

#include <cstdio>
#include <string>

#include "sweep/plots/drawing.h"
#include "sweep/plots/familychart.h"
#include "sweep/plots/frontchart.h"
#include "sweep/plots/heatmap.h"
#include "sweep/plots/input.h"
#include "sweep/plots/measuretable.h"
#include "sweep/plots/mullerplot.h"
#include "sweep/plots/network.h"
#include "sweep/plots/networkcharts.h"
#include "sweep/plots/networkgrowth.h"
#include "sweep/plots/posteriorchart.h"
#include "sweep/plots/precisionchart.h"
#include "sweep/plots/runcharts.h"
#include "sweep/plots/scorecharts.h"
#include "sweep/plots/sensitivitychart.h"
#include "sweep/plots/strategychart.h"
#include "sweep/plots/summary.h"
#include "sweep/plots/traitcharts.h"
#include "sweep/plots/traitmap.h"
#include "sweep/study/study.h"

namespace fs = std::filesystem;

namespace {

using namespace plots;

// The collected table file, or a PlotError saying how to make it.
fs::path Collected(const StudyData& study, const char* file, const char* when) {
  const fs::path path = study.dir / file;
  if (!fs::exists(path)) {
    throw PlotError(study.dir.string() + " has no " + file + ": run xch-sweep collect " +
                    study.dir.string() + " " + when);
  }
  return path;
}

// Whether the study records the file of the key; if not, the charts drawn
// from it are named in *unrecorded, for the one line that says what was
// left out. A file a grid study does not record by default (the payoff
// ledger) is not missed, so not named.
bool Recorded(const StudyData& study, const char* key, const char* charts, std::string* unrecorded) {
  if (study.plan.recording.Has(key)) return true;
  if (Recording().Has(key)) {
    *unrecorded += std::string(unrecorded->empty() ? "" : ", ") + charts + " (" + key + ")";
  }
  return false;
}

// The search's table, or a PlotError saying how to make it.
fs::path SearchTable(const fs::path& dir, const char* file) {
  const fs::path path = dir / file;
  if (!fs::exists(path)) {
    throw PlotError(dir.string() + " has no " + file + ": the search writes it when it ends, or run " +
                    "xch-sweep collect " + dir.string() + " first");
  }
  return path;
}

// A search's evaluated points are many and chosen by the search: what it
// shows is its own chart, not a line, bar or network per point.
void PlotSearch(const fs::path& dir, const Study& study) {
  Drawing drawing(dir);
  if (study.search.method == SearchMethod::kNsga2) {
    const fs::path search = SearchTable(dir, "search.csv");
    DrawFrontChart(&drawing, search, SearchTable(dir, "pareto.csv"));
  } else {
    DrawPosteriorChart(&drawing, SearchTable(dir, "posterior.csv"), study.search.ranges);
  }
  drawing.Finish();
}

void Plot(const fs::path& dir) {
  const StudyData study(dir);
  // A study of the earlier layout may lack study.toml: a fixed plan.
  Study file;
  std::string text;
  if (fs::exists(dir / "study.toml")) {
    if (std::string error = ReadStudy(dir / "study.toml", &file, &text); !error.empty()) {
      throw PlotError(error);
    }
  }
  if (file.searched) return PlotSearch(dir, file);
  const bool replicated = file.replication.on;
  const fs::path sensitivity = dir / "sensitivity.csv";
  // A sampled design's points are many and scattered: what it shows is
  // its sensitivity indices, not a line, bar or network per point.
  if (fs::exists(dir / "design.csv")) {
    if (!fs::exists(sensitivity)) {
      throw PlotError(dir.string() + " has no sensitivity.csv: run xch-sweep collect " + dir.string() +
                      ", then xch-sweep analyze " + dir.string() + " first");
    }
    Drawing drawing(dir);
    DrawSensitivityChart(&drawing, sensitivity);
    if (replicated) DrawPrecisionChart(&drawing, study);
    drawing.Finish();
    return;
  }
  const fs::path summary = Collected(study, "summary.csv", "first");
  std::string unrecorded;
  const bool strategies = Recorded(study, "strategies", "the strategy charts", &unrecorded);
  const bool network = Recorded(study, "network_metrics", "the charts of network measures", &unrecorded);
  const bool traits =
      Recorded(study, "traits", "the charts of traits and families and the trait maps", &unrecorded);
  const bool networks = Recorded(study, "network", "the networks of the runs", &unrecorded);
  const bool trades = Recorded(study, "trades", "the network growth", &unrecorded);
  const bool market = Recorded(study, "market", "the chart of the classes of runs", &unrecorded);
  const bool lineage = traits && Recorded(study, "lineage", "the Muller plots", &unrecorded);
  const fs::path census = strategies ? Collected(study, "strategies.csv", "again") : fs::path();
  const fs::path measures =
      network || traits ? Collected(study, "measures.csv", "again") : fs::path();
  const fs::path families = traits ? Collected(study, "families.csv", "again") : fs::path();
  Drawing drawing(dir);
  if (!unrecorded.empty()) {
    drawing.Note("left out, as the study does not record the runs' files they are drawn from (a key of "
                 "[record] each): " + unrecorded);
  }
  const std::vector<SummaryRow> rows = ReadSummary(summary, study.plan);
  // Without results.csv (tables written by hand), no chart of single runs.
  const RunValues runs = fs::exists(dir / "results.csv") ? ReadRunValues(dir / "results.csv", study.plan) : RunValues{};
  DrawScoreCharts(&drawing, study.plan, rows, runs);
  DrawRunStrips(&drawing, study.plan, runs);
  // A study collected before the classes of runs has no outcomes.csv.
  if (market && fs::exists(dir / "outcomes.csv")) DrawOutcomeChart(&drawing, study.plan, dir / "outcomes.csv");
  DrawCoopRateHeatmap(&drawing, study.plan, rows);
  if (strategies) DrawStrategyCharts(&drawing, study.plan, census);
  if (network || traits) {
    MeasureSeries series(measures, study.plan);
    series.AddRuns(study);
    if (network) DrawNetworkCharts(&drawing, study.plan, series);
    if (traits) DrawTraitCharts(&drawing, study.plan, series);
  }
  if (traits) {
    DrawFamilyCharts(&drawing, study.plan, families);
    if (lineage) DrawMullerPlots(&drawing, study);
    DrawTraitMaps(&drawing, study);
  }
  if (networks) DrawNetworks(&drawing, study);
  if (trades) DrawNetworkGrowth(&drawing, study);
  if (fs::exists(sensitivity)) DrawSensitivityChart(&drawing, sensitivity);
  if (replicated) DrawPrecisionChart(&drawing, study);
  drawing.Finish();
}

}  // namespace

int PlotStudy(const std::filesystem::path& dir) {
  try {
    Plot(dir);
    return 0;
  } catch (const PlotError& error) {
    std::fprintf(stderr, "xch-sweep: %s\n", error.what());
  } catch (const fs::filesystem_error& error) {
    std::fprintf(stderr, "xch-sweep: %s\n", error.what());
  }
  return 1;
}
