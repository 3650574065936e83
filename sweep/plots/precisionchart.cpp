/*
 * Rebuilds the state of a replicated study from its rounds and draws it as one gnuplot chart.
 * LatestMethod must run first, since it fills the plan by which the round values are then read and
 * matched to points. The raw run values become index 0 of the data file and the per-point
 * summaries index 1, while three tallies gathered along the way feed the title and decide whether
 * there is anything to plot.
 */
#include "sweep/plots/precisionchart.h"

#include <cstdio>
#include <memory>
#include <sstream>

#include "sweep/search/replicate.h"
#include "sweep/search/rounds.h"

namespace plots {

namespace {

std::string Figure(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

}  // namespace

void DrawPrecisionChart(Drawing* drawing, const StudyData& data) {
  Study study;
  StudyPlan plan;
  std::string error;
  // A null method has two meanings: with an error text the rounds could not be loaded, without one
  // the study has no such replication.
  const std::unique_ptr<RoundMethod> method = LatestMethod(data.dir, &study, &plan, &error);
  if (method == nullptr) throw PlotError(error.empty() ? data.dir.string() + " is not replicated to a precision" : error);
  std::vector<RoundValues> rounds;
  if (error = ReadRoundValues(data.dir, plan, &rounds); !error.empty()) throw PlotError(error);
  const std::vector<PointPrecision>& points = PrecisionOf(*method);
  const Replication& r = study.replication;

  std::ostringstream dat;
  dat << "# Replication to +-" << Figure(r.halfWidth) << " of " << r.of.measure << " ("
      << r.of.kind << " traders, generation " << r.of.generation << ")\n"
      << "# index 0: one line per run with a value: point, value\n";
  for (std::size_t round = 0; round < rounds.size(); ++round) {
    // Rounds and runs are numbered from 1 while the vectors start at 0. If a round starts at run
    // 11, its value i = 0 belongs to plan.runs[10]. This relies on the values of a round being in
    // run order without gaps.
    const int start = plan.RoundStart(static_cast<int>(round) + 1);
    for (std::size_t i = 0; i < rounds[round].size(); ++i) {
      const double value = rounds[round][i][0];
      if (!HasValue(value)) continue;
      dat << plan.runs[static_cast<std::size_t>(start) + i - 1].point << ' ' << Figure(value) << '\n';
    }
  }
  dat << "\n\n# index 1: one line per point: point, mean, ci_low, ci_high, seeds, reached,\n# the height of its label\n";
  int reached = 0, runs = 0, withValues = 0;
  for (std::size_t p = 0; p < points.size(); ++p) {
    const PointPrecision& point = points[p];
    // One value has a mean but no spread, so an interval takes at least two. The "?" written
    // otherwise matches the missing-data marker set in the script.
    const bool interval = point.values >= 2;
    // The x position is p + 1, while the run dots use the point number of their run, so the two
    // line up only if the points are listed in number order. The last column falls back from the
    // interval's top to the mean to 0: mean 2.5 with half-width 0.3 gives 2.2, 2.8 and a label at
    // 2.8.
    dat << p + 1 << ' ' << (point.values >= 1 ? Figure(point.mean) : "?") << ' '
        << (interval ? Figure(point.mean - point.halfWidth) : "?") << ' '
        << (interval ? Figure(point.mean + point.halfWidth) : "?") << ' ' << point.seeds << ' '
        << (point.reached ? 1 : 0) << ' '
        << (interval ? Figure(point.mean + point.halfWidth) : point.values ? Figure(point.mean) : "0") << '\n';
    reached += point.reached ? 1 : 0;
    runs += point.seeds;
    withValues += point.values > 0 ? 1 : 0;
  }

  const std::string name = "precision", file = Quoted(name + ".dat");
  std::ostringstream gp;
  gp << ScriptHead("Each point's runs and the 95 % interval of their mean.", name)
     << "set title " << Quoted("Replication to +-" + Figure(r.halfWidth) + ": " + r.of.measure + " (" +
                               KindTitle(r.of.kind) + ", generation " + std::to_string(r.of.generation) + ")")
     << " . \"\\n\" . "
     << Quoted(std::to_string(reached) + " of " + std::to_string(points.size()) +
               " points reached it; " + std::to_string(runs) + " runs; seeds each point took above it")
     << "\nset datafile missing \"?\"\nset grid ytics\nset key outside bottom center horizontal\n"
     << "set ylabel " << Quoted(r.of.measure + " of a run") << "\nset offsets 0, 0, graph 0.1, graph 0.05\n";
  const Plan& p = data.plan;
  // Up to 12 points get written labels, with a deeper bottom margin to hold them; from 13 on the
  // axis shows plain point numbers.
  if (p.points.size() <= 12) {
    gp << "set xtics (";
    for (std::size_t i = 0; i < p.points.size(); ++i) {
      gp << (i ? ", " : "") << TicLabel(p, p.points[i]) << ' ' << i + 1;
    }
    gp << ")\nset bmargin 6\n";
  } else {
    gp << "set xlabel \"point\"\n";
  }
  gp << "set xrange [0.5:" << points.size() << ".5]\n";
  // Runs without a value of the measure (a generation beyond the runs'
  // last, say) leave nothing to draw but the axes.
  if (withValues == 0) gp << "set yrange [0:1]\n";
  // Column 6 splits the points into two plots: the NaN branch hides a point from the one it does
  // not belong to, so it is not drawn in both colours. Column 7 is never "?", so a point without
  // an interval can still show its seed count.
  const std::string plot = withValues == 0 ? std::string("plot NaN notitle") :
      "plot " + file + " index 0 using 1:2 with points pt 7 ps 0.4 lc rgb \"#80808080\" title \"a run\", \\\n     " +
      file + " index 1 using 1:($6 == 1 ? $2 : NaN):3:4 with yerrorbars pt 7 ps 1.2 lw 2 lc rgb \"#1a9850\" "
      "title \"mean, 95 % interval: reached\", \\\n     " +
      file + " index 1 using 1:($6 == 0 ? $2 : NaN):3:4 with yerrorbars pt 7 ps 1.2 lw 2 lc rgb \"#d73027\" "
      "title \"not reached\", \\\n     " +
      file + " index 1 using 1:7:(sprintf(\"%d\", $5)) with labels offset 0,1 notitle";
  gp << PngThenSvg(name, "900,560", plot);
  drawing->AddChart(name, gp.str(), dat.str());
}

}  // namespace plots
