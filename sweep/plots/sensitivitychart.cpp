/*
 * Reads a table of sensitivity indices and writes a gnuplot data file and script for it. The rows
 * are split into those that belong to a key, stored by key and index name, and those without a
 * key, which describe the noise of the whole analysis. The method then decides which indices
 * become data columns and how they are plotted. Data and script are written separately but must
 * agree on the column numbers, so a change to one branch needs the matching change in the other.
 */
#include "sweep/plots/sensitivitychart.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <vector>

#include "sweep/plots/input.h"

namespace plots {

namespace {

// A figure to 3 significant digits, as the subtitle shows it.
std::string Shown(const std::string& value) {
  char text[32];
  // Turns 0.012345 into 0.0123. Text that is no number would come out as 0, so callers pass only
  // non-empty values that RealOrEmpty has returned.
  std::snprintf(text, sizeof text, "%.3g", std::strtod(value.c_str(), nullptr));
  return text;
}

// Kept as text so that the data file repeats the figures without rounding.
struct Index {
  std::string value, low, high;  // texts; empty where missing
};

// The names and the generation describe the whole table, while the map holds one entry per key and
// index.
struct Indices {
  std::string method, measure, kind, generation, seedNoise;
  std::string meanNoise;  // the value, or empty
  std::vector<std::string> keys;                            // in the file's order
  std::map<std::pair<std::string, std::string>, Index> at;  // (key, index)
};

Indices ReadIndices(const std::filesystem::path& path) {
  const Table table = LoadTable(path);
  const std::size_t method = table.Column("method"), key = table.Column("key"),
                    index = table.Column("index"), value = table.Column("value"),
                    low = table.Column("ci_low"), high = table.Column("ci_high"),
                    measure = table.Column("measure"), kind = table.Column("kind"),
                    generation = table.Column("generation"), note = table.Column("note");
  if (table.csv.rows.empty()) throw PlotError(path.string() + " holds no indices to plot");
  Indices indices;
  for (std::size_t r = 0; r < table.csv.rows.size(); ++r) {
    const std::vector<std::string>& row = table.csv.rows[r];
    // Overwritten by each row, so the last row's values stand; the table is taken to describe a
    // single analysis.
    indices.method = row[method];
    indices.measure = row[measure];
    indices.kind = row[kind];
    indices.generation = row[generation];
    const Index entry{RealOrEmpty(table, r, value), RealOrEmpty(table, r, low), RealOrEmpty(table, r, high)};
    // Rows without a key are about the noise and get no line in the data file.
    if (row[key].empty()) {
      if (row[index] == "seed_noise") {
        // Without a value the note says why, and it takes the figure's place in the subtitle.
        indices.seedNoise = entry.value.empty() ? "seed noise: " + row[note]
                                                : "seed noise " + Shown(entry.value) +
                                                      " of the runs' variance";
      } else if (row[index] == "mean_noise" && !entry.value.empty()) {
        // Appends to the text that the seed_noise row assigns, so that row has to come first in
        // the table. The unrounded value is kept as well, for the dashed line.
        indices.seedNoise += ", " + Shown(entry.value) + " of the points' means";
        indices.meanNoise = entry.value;
      }
      continue;
    }
    // The map sorts its keys, so this list preserves the order in which they first appear, once
    // each.
    if (std::find(indices.keys.begin(), indices.keys.end(), row[key]) == indices.keys.end()) {
      indices.keys.push_back(row[key]);
    }
    // A repeated key and index replaces the earlier entry.
    indices.at[{row[key], row[index]}] = entry;
  }
  return indices;
}

// The number of fields does not depend on the data: three with the interval, one without. An index
// that was not found is written like one with empty fields, since a skipped field would shift the
// columns after it.
std::string Columns(const Indices& indices, const std::string& key, const std::string& index,
                    bool interval = true) {
  const auto it = indices.at.find({key, index});
  const Index entry = it == indices.at.end() ? Index{} : it->second;
  std::string text = " " + Missing(entry.value);
  if (interval) text += " " + Missing(entry.low) + " " + Missing(entry.high);
  return text;
}

}  // namespace

void DrawSensitivityChart(Drawing* drawing, const std::filesystem::path& path) {
  const Indices indices = ReadIndices(path);
  const std::string name = "sensitivity";
  // Any method other than these two takes the partial rank correlation branch.
  const bool sobol = indices.method == "sobol", morris = indices.method == "morris";
  std::ostringstream data;
  data << "# Sensitivity of " << indices.measure << " (" << indices.kind << " traders, generation "
       << indices.generation << ") from " << path.filename().string() << ", one line per key:\n# key, "
       << (sobol ? "S1, its ci_low, ci_high, ST, its ci_low, ci_high"
                 : morris ? "mu_star, its ci_low, ci_high, sigma"
                          : "prcc, its ci_low, ci_high")
       << " (? where missing)\n";
  for (const std::string& key : indices.keys) {
    data << Quoted(key);
    // The name is column 1. Sobol fills 2 to 4 with S1 and 5 to 7 with ST, Morris 2 to 4 with
    // mu_star and 5 with sigma, and the remaining case 2 to 4 with prcc.
    if (sobol) {
      data << Columns(indices, key, "S1") << Columns(indices, key, "ST");
    } else if (morris) {
      data << Columns(indices, key, "mu_star") << Columns(indices, key, "sigma", false);
    } else {
      data << Columns(indices, key, "prcc");
    }
    data << '\n';
  }
  const std::string file = Quoted(name + ".dat");
  std::ostringstream gp;
  gp << ScriptHead("The sensitivity indices of " + indices.measure + " with their 95 % intervals.", name)
     << "set title " << Quoted("Sensitivity of " + indices.measure + " (" + indices.kind +
                               " traders, generation " + indices.generation + ")")
     << " . \"\\n\" . " << Quoted(indices.method + " design; " + indices.seedNoise) << "\n"
     << "set grid ytics\n";
  std::string plot;
  if (morris) {
    // The offsets widen the right and top margins most, because the key names are printed to the
    // upper right of their points.
    gp << "set xlabel \"mu* (mean absolute elementary effect over the key's range)\"\n"
       << "set ylabel \"sigma (spread of the elementary effects)\"\n"
       << "set grid xtics\nset offsets graph 0.05, graph 0.15, graph 0.1, graph 0.05\n"
       << "set xrange [0:*]\nset yrange [0:*]\nunset key\n";
    // xerrorbars takes x, y, low and high, hence the order 2:5:3:4. The second pass over the same
    // file prints column 1 at each point.
    plot = "plot " + file + " using 2:5:3:4 with xerrorbars pt 7 ps 1.2 lc rgb \"#1f77b4\", \\\n     " +
           file + " using 2:5:1 with labels left offset 1,0.6";
  } else {
    gp << "set style data histograms\nset style histogram errorbars gap 2 lw 1.5\n"
       << "set style fill solid 0.8 noborder\nset errorbars lc rgb \"black\" lw 1.5\nset boxwidth 0.9\n"
       << "set xtics rotate by -30\nset key top right\n";
    if (sobol) {
      // The lower end is left to autoscaling, so estimates below 0 are not cut off.
      gp << "set ylabel \"Sobol' index (share of the output's variance)\"\nset yrange [*:1.05]\n";
      // Each histogram takes a value, its low and its high. Only the first one sets the tic
      // labels, which the second shares.
      plot = "plot " + file + " using 2:3:4:xtic(1) title \"S1 (first order)\" lc rgb \"#1f77b4\", \\\n     " +
             file + " using 5:6:7 title \"ST (total)\" lc rgb \"#ff7f0e\"";
      // An ST at or below the noise of the points' means is what a key
      // without effect would get.
      if (!indices.meanNoise.empty()) {
        // gnuplot plots the bare number as a constant function, which gives a level line across
        // the bars.
        plot += ", \\\n     " + indices.meanNoise +
                " with lines dt 2 lw 1.5 lc rgb \"#555555\" title \"seed noise of the means\"";
      }
    } else {
      gp << "set ylabel \"Partial rank correlation\"\nset yrange [-1:1]\nset ytics 0.25\n";
      // The correlation can have either sign, so the range is symmetric and the constant 0 draws a
      // base line.
      plot = "plot " + file + " using 2:3:4:xtic(1) title \"PRCC\" lc rgb \"#1f77b4\", 0 notitle lc rgb \"black\"";
    }
  }
  // A table with only keyless rows yields no data lines, so the plot command that reads the file
  // is replaced.
  if (indices.keys.empty()) plot = "set xrange [-1:1]\nplot NaN notitle";
  gp << PngThenSvg(name, "900,560", plot);
  drawing->AddChart(name, gp.str(), data.str());
}

}  // namespace plots
