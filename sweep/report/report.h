// `xch-sweep report DIR`: one page, DIR/report/index.html, that holds a whole
// study and opens from the file system in a browser with no server and no
// network. Everything it needs lies in DIR/report/:
//
//   index.html        the page: the study's facts and one section per kind
//                     of data the study has
//   report.js         what draws the charts (through Vega-Lite) and plays
//                     the network
//   vega/             the chart library's bundles, copied from the install
//   data/NAME.js      each table the charts read, as CSV (sweep/report/jsfile.h)
//   charts/NAME.vl.js  each chart's Vega-Lite definition
//
// The charts' data and specifications are files a user may edit and see
// again by reloading the page, as the gnuplot scripts of `plot` are. The
// page is built in a hidden directory beside DIR/report and moved into place
// whole, so a failure leaves the previous report as it was.
//
// Sections, each present when the study has its data: the study (its file,
// keys, points, seeds, runs by state, the xch version), every measure over
// the generations (summary.csv, measures.csv), the outcomes (outcomes.csv,
// distributions.csv), families and lineage (families.csv,
// family-history.csv, coalescence of measures.csv, and a Muller plot and the
// origins of chosen runs from their traits.csv and lineage.csv), the trade network of a chosen
// run played over its generations (the runs' trades.csv), and sensitivity
// indices or search results (sensitivity.csv; search.csv and pareto.csv of
// nsga2; posterior.csv, tolerances.csv and [search.ranges] of abc). A study
// of more than 12 points (a search, a sampled design) shows a stated choice
// of them in its per-point charts: a search's final front or the points of
// its closest particles, else the first of the plan.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace report {

// At most this many runs are embedded with their Muller plots (some 50 kB
// a run of the example study), and this many with their trade networks
// (some 140 kB); a larger study embeds a stated sample (SampleRuns).
inline constexpr std::size_t kFamilyRuns = 12;
inline constexpr std::size_t kNetworkRuns = 12;

// The runs whose own data a report embeds, at most limit of them, from the
// completed runs of each point (points[i] lists point i + 1's completed runs
// in plan order), in rounds: each point's first run, then each point's
// second, and so on, while they fit. Where the first round alone does not
// fit, the first run of one point in every k (k the smallest that fits,
// from the first point with a run). *rule says which, as the page states it.
std::vector<int> SampleRuns(const std::vector<std::vector<int>>& points, std::size_t limit,
                            std::string* rule);

// Where the Vega bundles are: the first of candidates that holds
// vega.min.js, vega-lite.min.js and vega-embed.min.js; empty when none does.
std::filesystem::path FindVega(const std::vector<std::filesystem::path>& candidates);

struct ReportOptions {
  std::filesystem::path vega;  // the bundles (FindVega)
  std::string version;         // of this xch-sweep, for the page's footer
};

// Returns the exit status: 0 when the page was written (its path on standard
// error), 1 when it could not be (one line on standard error: a table or a
// run's file at fault, named with its line, or a failed write), 2 when DIR
// is no study.
int ReportStudy(const std::filesystem::path& dir, const ReportOptions& options);

}  // namespace report
