/*
 * Turns a csv of weighted particles into one gnuplot data file and one multiplot script laid out
 * as a square matrix. The particles are read and checked as a whole first, so a bad field throws
 * before the drawing is touched. Each key then gets its histogram, mean and sd, written as a
 * gnuplot index of its own, and the panel loop refers back to these by index and column number.
 * The order of the ranges fixes columns, indexes and panels alike, so these must change together.
 */
#include "sweep/plots/posteriorchart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "sweep/plots/input.h"

namespace plots {

namespace {

constexpr int kBins = kPriorBins;

// Entry i of values and entry i of weights are the same particle; the inner vector follows the
// order of the ranges.
struct Particles {
  std::vector<std::vector<double>> values;  // [particle][key]
  std::vector<double> weights;
};

Particles ReadParticles(const std::filesystem::path& path, const std::vector<RangeKey>& ranges) {
  const Table table = LoadTable(path);
  std::vector<std::size_t> columns;
  for (const RangeKey& key : ranges) columns.push_back(table.Column(key.name));
  const std::size_t weight = table.Column("weight");
  if (table.csv.rows.empty()) throw PlotError(path.string() + " holds no particles to plot");
  Particles p;
  for (std::size_t r = 0; r < table.csv.rows.size(); ++r) {
    std::vector<double>& values = p.values.emplace_back();
    for (std::size_t column : columns) {
      const std::string text = RealOrEmpty(table, r, column);
      // strtod would read an empty field as 0, a plausible value, so it is refused here.
      if (text.empty()) throw PlotError(table.Where(r) + ": no " + table.csv.header[column]);
      values.push_back(std::strtod(text.c_str(), nullptr));
    }
    const std::string w = RealOrEmpty(table, r, weight);
    if (w.empty() || std::strtod(w.c_str(), nullptr) < 0) {
      throw PlotError(table.Where(r) + ": weight \"" + w + "\" is not a number >= 0");
    }
    p.weights.push_back(std::strtod(w.c_str(), nullptr));
  }
  return p;
}

std::string Figure(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", value);
  return text;
}

std::string Range(const RangeKey& key) {
  std::string range = "[";
  // Half a step is added at each end: an integer key from 1 to 5 gives [0.5:5.5], which leaves
  // room around the marks at the end values.
  range += Figure(key.integer ? key.min - 0.5 : key.min);
  range += ':';
  range += Figure(key.integer ? key.max + 0.5 : key.max);
  range += ']';
  return range;
}

// Tics at the whole values of an integer key of few values.
std::string WholeTics(const RangeKey& key, char axis) {
  // A key from 1 to 10 spans 9 and gets a tic per value; one from 0 to 10 keeps gnuplot's own
  // spacing.
  return key.integer && key.max - key.min < 10 ? std::string("set ") + axis + "tics 1\n" : "";
}

}  // namespace



void DrawPosteriorChart(Drawing* drawing, const std::filesystem::path& posterior,
                        const std::vector<RangeKey>& ranges) {
  const Particles p = ReadParticles(posterior, ranges);
  const std::size_t k = ranges.size(), n = p.weights.size();
  double total = 0;
  for (double w : p.weights) total += w;
  // The negated test also refuses a NaN total. The total is a divisor from here on.
  if (!(total > 0)) throw PlotError(posterior.string() + ": the weights sum to 0");

  std::ostringstream data;
  data << "# The posterior of an abc search from " << posterior.filename().string() << ".\n"
       << "# index 0: one line per particle: each key's value (";
  for (std::size_t key = 0; key < k; ++key) data << (key ? ", " : "") << ranges[key].name;
  data << "), its weight\n";
  for (std::size_t i = 0; i < n; ++i) {
    for (double v : p.values[i]) data << Figure(v) << ' ';
    data << p.weights[i] << '\n';
  }
  std::vector<std::string> titles;
  for (std::size_t key = 0; key < k; ++key) {
    const PosteriorBins bins = MakePosteriorBins(ranges[key]);
    std::vector<double> share(bins.prior.size(), 0);
    double mean = 0;
    // The mean needs a pass of its own because the variance below is taken around it. Values 1 and
    // 3 with weights 1 and 3 give mean 2.5 and variance 0.25 * 2.25 + 0.75 * 0.25 = 0.75.
    for (std::size_t i = 0; i < n; ++i) mean += p.weights[i] * p.values[i][key] / total;
    double variance = 0;
    for (std::size_t i = 0; i < n; ++i) {
      share[PosteriorBin(ranges[key], bins, p.values[i][key])] += p.weights[i] / total;
      variance += p.weights[i] * (p.values[i][key] - mean) * (p.values[i][key] - mean) / total;
    }
    // Particles all at one value leave only rounding in the variance.
    double sd = std::sqrt(variance);
    if (sd < 1e-9 * (ranges[key].max - ranges[key].min)) sd = 0;
    titles.push_back(ranges[key].name + ": mean " + Figure(mean) + ", sd " + Figure(sd));
    // Two blank lines start a new gnuplot index. Index 0 holds the particles, so the key at
    // position 0 lands at index 1.
    data << "\n\n# index " << key + 1 << ": " << ranges[key].name
         << ": bin centre, low edge, high edge, weight share, prior share\n";
    for (std::size_t b = 0; b < share.size(); ++b) {
      const double lo = bins.edges[b], hi = bins.edges[b + 1];
      // The geometric mean is the middle of a bin on a log axis: edges 1 and 100 give 10, not
      // 50.5.
      const double centre = ranges[key].log ? std::sqrt(lo * hi) : (lo + hi) / 2;
      data << Figure(centre) << ' ' << Figure(lo) << ' ' << Figure(hi) << ' ' << share[b] << ' '
           << bins.prior[b] << '\n';
    }
  }

  const std::string file = Quoted("posterior.dat");
  std::string panels;
  for (std::size_t row = 0; row < k; ++row) {
    for (std::size_t column = 0; column < k; ++column) {
      std::ostringstream panel;
      // gnuplot settings carry over from one panel of a multiplot to the next, so each panel first
      // undoes the log scales, titles, tics and borders its predecessor may have set.
      panel << "unset logscale\nunset title\nset border 3\nset tics\nset xtics autofreq\nset ytics autofreq\nset grid\n";
      if (column > row) {
        // A plot command is what moves the layout to its next cell, so a blank cell still has to
        // plot something. The fixed ranges are there because NaN gives autoscaling nothing to work
        // with.
        panel << "unset border\nunset tics\nunset grid\nunset xlabel\nunset ylabel\nunset key\n"
              << "set xrange [0:1]\nset yrange [0:1]\nplot NaN notitle\n";
      } else if (column == row) {
        const RangeKey& key = ranges[row];
        // The boxes take their left and right sides from the bin's edges and reach from 0 to the
        // weight share. The legend appears in the first diagonal panel alone, as the colours mean
        // the same in the others.
        panel << "set title " << Quoted(titles[row]) << "\nset xrange " << Range(key)
              << "\nset yrange [0:*]\n"
              << (key.log ? "set logscale x\n" : "") << WholeTics(key, 'x') << "set xlabel " << Quoted(key.name)
              << "\nset ylabel \"posterior weight per bin\"\n"
              << (row == 0 ? "set key top left\n" : "unset key\n") << "plot " << file << " index "
              << row + 1
              << " using 1:(0):2:3:(0):4 with boxxyerror fs solid 0.6 noborder lc rgb \"#1f77b4\" "
                 "title \"posterior\", \\\n     "
              << file << " index " << row + 1
              << " using 1:5 with histeps dt 2 lw 1.5 lc rgb \"#555555\" title \"prior\"\n";
      } else {
        const RangeKey &x = ranges[column], &y = ranges[row];
        // The weight is column k + 1 of index 0, after the k key values. It is scaled by the mean
        // weight, total / n: a particle of average weight gets size 1.5, one of four times that
        // 2.7, and one of weight 0 stays visible at 0.3. The square root makes the size grow with
        // the dot's width rather than its area.
        panel << "set xrange " << Range(x) << "\nset yrange " << Range(y) << "\n"
              << (x.log ? "set logscale x\n" : "") << (y.log ? "set logscale y\n" : "")
              << WholeTics(x, 'x') << WholeTics(y, 'y')
              << "set xlabel " << Quoted(x.name) << "\nset ylabel " << Quoted(y.name)
              << "\nunset key\nplot " << file << " index 0 using " << column + 1 << ":" << row + 1
              << ":(0.3 + 1.2 * sqrt($" << k + 1 << " * " << n << " / " << total
              << ")) with points pt 7 ps variable lc rgb \"#801f77b4\" notitle\n";
      }
      panels += panel.str();
    }
  }
  const std::string name = "posterior";
  std::ostringstream gp;
  // The layout fills row by row, which is the order in which the loop above appended the panels.
  gp << ScriptHead("An abc search's weighted posterior: each key's histogram and each pair.", name)
     << MultiplotPngThenSvg(name,
                            k == 1 ? "760,520" : std::to_string(420 * k) + "," + std::to_string(380 * k),
                            "layout " + std::to_string(k) + "," + std::to_string(k) + " title " +
                                Quoted("abc posterior: " + std::to_string(n) + " particles, weighted"),
                            panels);
  drawing->AddChart(name, gp.str(), data.str());
}

}  // namespace plots
