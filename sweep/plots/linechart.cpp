/*
 * Turns series of estimates into a gnuplot script and its data text, as one chart or as several
 * panels, and hands both to the Drawing. Blocks of data and the plot clauses that read them are
 * built by separate functions and meet only in gnuplot's block index, so both must start from the
 * same number. Blocks of means come first and those of runs after them. Series without rows are
 * filtered out before either side counts, which keeps the numbers in step.
 */
#include "sweep/plots/linechart.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace plots {

namespace {

// The pointers lead into the argument, which must outlive the result. A dropped series takes no
// index: when only series 0 and 2 have rows, series 2 becomes index 1.
std::vector<const Series*> WithRows(const std::vector<Series>& series) {
  std::vector<const Series*> kept;
  for (const Series& s : series) {
    if (!s.rows.empty()) kept.push_back(&s);
  }
  return kept;
}

// The generations the lines span, over every panel.
std::pair<int, int> Span(const std::vector<std::vector<Series>>& panels) {
  // The flag lets the first series set both ends outright; comparing with the initial 0 would pull
  // the start down to 0 for lines that begin at generation 5. Without rows the span is {0, 0}.
  bool any = false;
  int first = 0, last = 0;
  for (const std::vector<Series>& series : panels) {
    for (const Series* s : WithRows(series)) {
      first = any ? std::min(first, s->rows.front().first) : s->rows.front().first;
      last = any ? std::max(last, s->rows.back().first) : s->rows.back().first;
      any = true;
    }
  }
  return {first, last};
}

// The blocks of the series, numbered from firstIndex.
std::string Blocks(const Plan& plan, const std::vector<const Series*>& series, int firstIndex) {
  std::ostringstream data;
  for (std::size_t i = 0; i < series.size(); ++i) {
    // Two blank lines make gnuplot start a new index. They go before a block rather than after it,
    // and the block at index 0 needs none.
    data << (i > 0 || firstIndex > 0 ? "\n\n" : "") << "# index " << firstIndex + i
         << ": point " << series[i]->point->number << ", " << Label(plan, *series[i]->point)
         << "\n";
    for (const auto& [generation, e] : series[i]->rows) {
      data << generation << ' ' << Missing(e.mean) << ' ' << Missing(e.low) << ' '
           << Missing(e.high) << '\n';
    }
  }
  return data.str();
}

std::string DataHead(const std::string& what) {
  return "# " + what +
         ": one block per point of the study (gnuplot index 0, 1, ...),\n"
         "# columns generation, mean, ci_low, ci_high (the mean's 95 % confidence\n"
         "# interval); ? where a value is missing.\n";
}

// The plot command: bands, then lines. A chart without any value keeps its
// axes over a fixed range, where gnuplot would refuse to autoscale. Colours
// follow the point, so that a point has one colour in every panel.
std::string PlotCommand(const Plan& plan, const std::vector<const Series*>& series,
                        const std::string& dataFile, int firstIndex, std::pair<int, int> span,
                        bool titles) {
  std::vector<std::string> bands, lines;
  for (std::size_t i = 0; i < series.size(); ++i) {
    // The index counts positions in series, even past one that adds no clause, since Blocks wrote
    // a block for it too. With firstIndex 3 the second series reads index 4.
    const std::string source = Quoted(dataFile) + " index " + std::to_string(firstIndex + i);
    const std::string colour = " lc " + std::to_string(series[i]->point->number);
    if (series[i]->HasBand()) {
      bands.push_back(source + " using 1:3:4 with filledcurves" + colour + " notitle");
    }
    if (series[i]->HasMean()) {
      lines.push_back(source + " using 1:2 with " +
                      (span.first == span.second ? "points pt 7 ps 1.5" : "lines lw 2") + colour +
                      (titles ? " title " + Quoted(Label(plan, *series[i]->point)) : " notitle"));
    }
  }
  std::vector<std::string> clauses = std::move(bands);
  clauses.insert(clauses.end(), lines.begin(), lines.end());
  if (clauses.empty()) {
    // The x range is widened by one on both sides so that it is not empty for a single generation:
    // {7, 7} gives [6:8]. The text begins with "set", by which BehindRuns tells it from a real
    // plot command.
    return "set xrange [" + std::to_string(span.first - 1) + ":" + std::to_string(span.second + 1) +
           "]\nset yrange [0:1]\nplot NaN notitle";
  }
  std::string plot = "plot ";
  for (std::size_t i = 0; i < clauses.size(); ++i) {
    plot += (i > 0 ? ", \\\n     " : "") + clauses[i];
  }
  return plot;
}

std::string Subtitle(const std::vector<std::vector<Series>>& panels) {
  bool band = false, mean = false;
  for (const std::vector<Series>& series : panels) {
    for (const Series& s : series) {
      band = band || s.HasBand();
      mean = mean || s.HasMean();
    }
  }
  return band   ? "mean over each point's runs, with its 95 % confidence band"
         : mean ? "mean over each point's runs (one run each: no confidence band)"
                : "no values";
}

}  // namespace

bool Series::HasMean() const {
  return std::any_of(rows.begin(), rows.end(), [](const auto& r) { return !r.second.mean.empty(); });
}

// Both bounds must be present in the same row; a low in one generation and a high in another do
// not make a band.
bool Series::HasBand() const {
  return std::any_of(rows.begin(), rows.end(), [](const auto& r) {
    return !r.second.low.empty() && !r.second.high.empty();
  });
}

namespace {

// Whether the run has a value to draw: gnuplot warns of a line without.
bool Drawable(const Series::Run& run) {
  return std::any_of(run.values.begin(), run.values.end(), [](const auto& v) { return v.second != "?"; });
}

// Tests the same conditions as the drawing itself, rows present and a drawable run, because
// DrawLinePanels must know the height of the title before it builds the run blocks.
bool AnyRunDrawn(const std::vector<std::vector<Series>>& panels) {
  for (const std::vector<Series>& series : panels) {
    for (const Series& s : series) {
      if (!s.rows.empty() && std::any_of(s.runs.begin(), s.runs.end(), Drawable)) return true;
    }
  }
  return false;
}

// The runs' blocks, numbered from firstIndex, and the plot clauses that
// draw them as thin lines in their point's colour.
std::pair<std::string, std::vector<std::string>> RunBlocks(const std::vector<const Series*>& series,
                                                           const std::string& dataFile, int firstIndex) {
  std::ostringstream data;
  std::vector<std::string> clauses;
  int index = firstIndex;
  for (const Series* s : series) {
    for (const Series::Run& run : s->runs) {
      // A skipped run must not use up an index, so the count rises only with a written block and
      // its clause. Clauses and blocks are therefore equal in number, which DrawLinePanels uses to
      // move its own index on.
      if (!Drawable(run)) continue;
      data << "\n\n# index " << index << ": point " << s->point->number << ", run " << run.run << "\n";
      for (const auto& [generation, value] : run.values) data << generation << ' ' << value << '\n';
      clauses.push_back(Quoted(dataFile) + " index " + std::to_string(index) + " using 1:2 with lines lw 0.6 lc " +
                        std::to_string(s->point->number) + " dt 1 notitle");
      ++index;
    }
  }
  return {data.str(), clauses};
}

// The plot command with the runs' clauses first, behind the rest.
std::string BehindRuns(const std::string& plot, const std::vector<std::string>& runClauses) {
  // The runs are inserted after the leading "plot ", the five characters that substr(5) skips, so
  // gnuplot paints them first. A text that starts with range settings is returned as it is.
  if (runClauses.empty() || plot.rfind("plot ", 0) != 0) return plot;
  std::string runs;
  for (const std::string& clause : runClauses) runs += clause + ", \\\n     ";
  return "plot " + runs + plot.substr(5);
}

// What the thin lines are, for the title: the sample rule stated.
std::string RunsNote() {
  return "thin lines: each point's runs, at most its first " + std::to_string(kRunsDrawnPerPoint) +
         " in plan order";
}

}  // namespace

void DrawLineChart(Drawing* drawing, const Plan& plan, const LineChart& chart,
                   const std::vector<Series>& series) {
  const std::vector<const Series*> lines = WithRows(series);
  const auto span = Span({series});
  // Runs are numbered from the count of mean blocks: with 3 lines the means are 0 to 2 and the
  // first run is 3. The data must be joined in that order below.
  const auto [runData, runClauses] = RunBlocks(lines, chart.name + ".dat", static_cast<int>(lines.size()));
  const std::string plot = BehindRuns(PlotCommand(plan, lines, chart.name + ".dat", 0, span, true), runClauses);
  std::string subtitle = Quoted(Subtitle({series}));
  if (!runClauses.empty()) subtitle += " . \"\\n\" . " + Quoted(RunsNote());
  std::ostringstream gp;
  gp << ScriptHead(chart.title +
                       " over the generations, one line per point of the study:\n# the "
                       "mean over the point's runs with its 95 % confidence band.",
                   chart.name)
     << "set datafile missing \"?\"\n"
     << "set title " << Quoted(chart.title) << " . \"\\n\" . " << subtitle
     << "\nset xlabel \"Generation\"\nset ylabel " << Quoted(chart.ylabel) << "\n"
     << (chart.range.empty() ? "" : "set yrange " + chart.range + "\n")
     << "set key outside right top Left reverse title \"Grid point\"\n"
     << "# One colour per point of the study, cycling after ten.\n"
     << kLineColours << "set grid\nset autoscale xfix\n"
     << "set style fill transparent solid 0.15 noborder\n"
     << PngThenSvg(chart.name, "1100,600", plot);
  drawing->AddChart(chart.name, gp.str(), DataHead(chart.title) + Blocks(plan, lines, 0) + runData);
}

void DrawLinePanels(Drawing* drawing, const Plan& plan, const LineChart& chart,
                    const std::vector<LineChart>& panels,
                    const std::vector<std::vector<Series>>& series) {
  const auto span = Span(series);
  const std::size_t rows = panels.size() == 4 ? 2 : 1;
  const std::size_t columns = (panels.size() + rows - 1) / rows;
  // The panels take 440 by 360 pixels each, with 70 above them for the
  // titles (86 for the line saying what the runs' lines are) and 60 below
  // for the axis label; the key, right of them, about 9 pixels a character
  // of its longest label.
  const bool runs = AnyRunDrawn(series);
  const double above = runs ? 86 : 70;
  std::size_t longest = 10;
  for (const Point& point : plan.points) longest = std::max(longest, Label(plan, point).size());
  // Three panels, labels of at most 10 characters and no runs give a key of 180, a width of 1500
  // and a height of 490 pixels. The fractions follow: right is 1320 / 1500 = 0.88 and top is 1 -
  // 70 / 490 = 0.857.
  const std::size_t keyWidth = 9 * longest + 90, width = 440 * columns + keyWidth,
                    height = 360 * rows + 60 + static_cast<std::size_t>(above);
  const double right = static_cast<double>(440 * columns) / static_cast<double>(width);
  char keyAt[16], margins[96];
  char top[16];
  std::snprintf(keyAt, sizeof keyAt, "%.3f", right + 0.01);
  std::snprintf(top, sizeof top, "%.3f", 1 - above / height);
  // The order is left, right, bottom, top, as fractions of the whole picture. The last equals the
  // key's top, so the key lines up with the first row of panels.
  std::snprintf(margins, sizeof margins, " margins %.3f, %.3f, %.3f, %.3f", 70.0 / width, right,
                60.0 / height, 1 - above / height);
  std::string data = DataHead(chart.title + ", panel by panel");
  std::vector<std::vector<const Series*>> lines;
  int index = 0;
  // The means of all panels are written first, which leaves index at their total, the first number
  // free for runs. The filtered lists are kept so that the second pass counts the same series.
  for (std::size_t p = 0; p < panels.size(); ++p) {
    lines.push_back(WithRows(series[p]));
    data += (p > 0 ? "\n\n" : "") + std::string("# panel ") + panels[p].title + "\n" +
            Blocks(plan, lines[p], index);
    index += static_cast<int>(lines[p].size());
  }
  // The runs after every panel's means, so that those keep their indices.
  std::ostringstream body;
  // Goes through the mean blocks again while index moves on through the run blocks. With panels of
  // 3 and 2 lines, the means start at 0 and 3 and the runs at 5.
  int meanIndex = 0;
  for (std::size_t p = 0; p < panels.size(); ++p) {
    const auto [runData, runClauses] = RunBlocks(lines[p], chart.name + ".dat", index);
    if (!runClauses.empty()) data += "\n\n# panel " + panels[p].title + ": runs" + runData;
    index += static_cast<int>(runClauses.size());
    // The key once, beside the panels, for every point.
    body << "set title " << Quoted(panels[p].title) << "\nset ylabel " << Quoted(panels[p].ylabel)
         << "\n"
         << (panels[p].range.empty() ? "set autoscale y\n" : "set yrange " + panels[p].range + "\n")
         << (p == 0 ? std::string("set key at screen ") + keyAt + ", screen " + top + " left top Left reverse "
                      "title \"Grid point\"\n"
                    : "unset key\n")
         << BehindRuns(PlotCommand(plan, lines[p], chart.name + ".dat", meanIndex, span, p == 0), runClauses)
         << "\n";
    meanIndex += static_cast<int>(lines[p].size());
  }
  std::ostringstream gp;
  gp << ScriptHead(chart.title + " over the generations, one panel each, one line per point "
                                 "of the study:\n# the mean over the point's runs with its 95 % "
                                 "confidence band.",
                   chart.name)
     << "set datafile missing \"?\"\nset xlabel \"Generation\"\n"
     << "# One colour per point of the study, cycling after ten.\n"
     << kLineColours << "set grid\nset autoscale xfix\n"
     << "set style fill transparent solid 0.15 noborder\n"
     << MultiplotPngThenSvg(chart.name, std::to_string(width) + "," + std::to_string(height),
                            "layout " + std::to_string(rows) + "," + std::to_string(columns) +
                                margins + " spacing 0.08, 0.14 title " +
                                Quoted(chart.title + " (" + Subtitle(series) + ")") +
                                (runs ? " . \"\\n\" . " + Quoted(RunsNote()) : ""),
                            body.str());
  drawing->AddChart(chart.name, gp.str(), data);
}

}  // namespace plots
