// Runs a population search in rounds. Propose fills _drawn with design points and turns them into
// numbered runs; Take scores the results against that same _drawn, merges them with the kept
// particles, sorts by distance and cuts the list back. What carries over between rounds is the
// particles, one line per round and the counters, which Save and Restore pass through text. _drawn
// is not part of that text, so after a Restore Propose has to run before Take. The two bin
// functions at the end stand apart from the search and share only the choice of bin layout.
#define EVO_MODULE "ABC"
#include "sweep/search/abc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>

#include "foundation/evocore.h"
#include "sweep/io/csvtable.h"
#include "sweep/io/files.h"
#include "sweep/search/statetext.h"
#include "sweep/study/design.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A design point with its score. point and round count from 1, u holds one design value per search
// range in the ranges' order, and weight is raw, so readers divide it by TotalWeight.
struct Particle {
  int point = 0, round = 0;
  double distance = 0, weight = 0;
  std::vector<double> u;
};

struct RoundLine {
  std::int64_t evaluations = 0;
  double tolerance = 0, acceptance = 0;  // acceptance NaN in round 1
};

// A standard normal draw (Box-Muller, the cosine half).
double DrawNormal(std::mt19937_64& random) {
  // Subtracting from 1 turns a draw of 0 into 1, whose logarithm is 0 rather than minus infinity.
  // a is drawn before b, and swapping them would change the points a given seed yields.
  const double a = 1.0 - DrawUnit(random), b = DrawUnit(random);
  return std::sqrt(-2 * std::log(a)) * std::cos(2 * kPi * b);
}

class Abc : public RoundMethod {
 public:
  explicit Abc(const Study& study) : _study(study), _search(study.search) {}

  std::vector<MeasureOf> Measures() const override {
    std::vector<MeasureOf> measures;
    for (const Target& target : _search.targets) measures.push_back(target.of);
    return measures;
  }

  // Repeatable because it changes nothing but _drawn: run and point numbers start from _runs and
  // _points, which only Take moves on, and Perturb seeds itself from _round. An empty result means
  // the search has ended.
  std::vector<PlannedRun> Propose() override {
    _drawn.clear();
    if (_round == 0) {
      _drawn = FirstSearchPoints(_search);
    } else {
      const int fresh = _search.population - _search.Kept();
      // Round 1 has no acceptance rate (NaN), so the stop test begins with the rate of round 2.
      if (_round > 1 && _lines.back().acceptance < _search.stop) return {};
      // A budget met exactly still allows the round. With a population of 100, 20 kept and a
      // budget of 260, the rounds use 100, 180 and 260; the next would need 340 and is not
      // planned.
      if (_evaluations + fresh > _search.evaluations) return {};
      Perturb(fresh);
    }
    std::vector<PlannedRun> runs;
    for (std::size_t i = 0; i < _drawn.size(); ++i) {
      std::vector<std::string> values;
      for (std::size_t k = 0; k < _drawn[i].size(); ++k) values.push_back(SampledValue(_search.ranges[k], _drawn[i][k]));
      for (int s = 0; s < _search.replications; ++s) {
        // A point's runs are consecutive, which Take relies on to find them. All points use the
        // same leading seeds of the study, so their distances are compared on equal seeds.
        runs.push_back({_runs + static_cast<int>(runs.size()) + 1, _points + static_cast<int>(i) + 1, values,
                        std::to_string(_study.seeds[static_cast<std::size_t>(s)])});
      }
    }
    return runs;
  }

  // The order matters: the new particles are weighed against the old population and the last
  // tolerance before they join it, and the counters move only after the point numbers have been
  // given out.
  void Take(const RoundValues& values) override {
    const std::size_t r = static_cast<std::size_t>(_search.replications);
    EVO_ASSERT(values.size() == _drawn.size() * r);
    std::vector<Particle> fresh;
    for (std::size_t i = 0; i < _drawn.size(); ++i) {
      Particle& p = fresh.emplace_back();
      p.point = _points + static_cast<int>(i) + 1;
      p.round = _round + 1;
      p.u = _drawn[i];
      p.distance = Distance(values, i * r, r);
    }
    RoundLine line;
    line.acceptance = std::numeric_limits<double>::quiet_NaN();
    if (_round == 0) {
      for (Particle& p : fresh) p.weight = 1;
      _particles = std::move(fresh);
    } else {
      // Computed before the new particles are inserted, so this is the same kernel and mixture
      // Perturb drew them from.
      const std::vector<double> sd = KernelSd();
      int closer = 0;
      const double total = TotalWeight();
      for (Particle& p : fresh) {
        double sum = 0;
        for (const Particle& q : _particles) sum += q.weight / total * Kernel(p.u, q.u, sd);
        // The prior's density on the unit cube is 1, hence the numerator. If the kernels all
        // underflow to 0 the weight becomes 0 instead of infinite.
        p.weight = sum > 0 ? 1 / sum : 0;
        closer += p.distance < _lines.back().tolerance;
      }
      line.acceptance = static_cast<double>(closer) / static_cast<double>(fresh.size());
      _particles.insert(_particles.end(), fresh.begin(), fresh.end());
    }
    std::stable_sort(_particles.begin(), _particles.end(), [](const Particle& a, const Particle& b) {
      return a.distance != b.distance ? a.distance < b.distance : a.point < b.point;
    });
    // Back to the kept size, so that kept plus fresh makes up one population again next round. The
    // last particle then has the largest kept distance, which becomes the tolerance below.
    _particles.resize(static_cast<std::size_t>(_search.Kept()));
    // Evaluations count points, not runs: 80 points with 3 replications add 80 here and 240 to
    // _runs.
    _evaluations += static_cast<std::int64_t>(_drawn.size());
    _runs += static_cast<int>(values.size());
    _points += static_cast<int>(_drawn.size());
    line.evaluations = _evaluations;
    line.tolerance = _particles.back().distance;
    _lines.push_back(line);
    ++_round;
  }

  // The order of the fields is the format: Restore reads them back by position.
  std::string Save() const override {
    StateWriter out;
    out.Word("abc").Whole(_round).Whole(_runs).Whole(_points).Whole(_evaluations).End();
    out.Whole(static_cast<std::int64_t>(_lines.size())).End();
    for (const RoundLine& line : _lines) out.Whole(line.evaluations).Number(line.tolerance).Number(line.acceptance).End();
    out.Whole(static_cast<std::int64_t>(_particles.size())).End();
    for (const Particle& p : _particles) {
      out.Whole(p.point).Whole(p.round).Number(p.distance).Number(p.weight).Numbers(p.u).End();
    }
    return out.Text();
  }

  std::string Restore(const std::string& text) override {
    StateReader in(text);
    in.Expect("abc");
    _round = static_cast<int>(in.Whole());
    _runs = static_cast<int>(in.Whole());
    _points = static_cast<int>(in.Whole());
    _evaluations = in.Whole();
    // The count is held to 0 to 1000000 before memory is taken for it, so a damaged number cannot
    // ask for a huge vector; the comparison with _round below then rejects a wrong one.
    _lines.assign(static_cast<std::size_t>(std::max<std::int64_t>(0, std::min<std::int64_t>(in.Whole(), 1000000))), {});
    // Braced initialisers are evaluated left to right, so the three reads follow the order Save
    // wrote them in.
    for (RoundLine& line : _lines) line = {in.Whole(), in.Number(), in.Number()};
    const std::int64_t n = in.Whole();
    _particles.clear();
    for (std::int64_t i = 0; i < n && in.Ok(); ++i) {
      Particle& p = _particles.emplace_back();
      p.point = static_cast<int>(in.Whole());
      p.round = static_cast<int>(in.Whole());
      p.distance = in.Number();
      p.weight = in.Number();
      p.u = in.Numbers();
      if (p.u.size() != _search.ranges.size()) return "a particle without a value of every key";
    }
    // Also ensures there is a line for each round taken, which Propose, Take and Status need when
    // they read _lines.back() after round 1.
    if (!in.Ok() || n != _search.Kept() || static_cast<int>(_lines.size()) != _round) {
      return "not a state of an abc search of this study";
    }
    return "";
  }

  int Round() const override { return _round; }

  std::string WriteTables(const std::filesystem::path& dir, const StudyPlan& plan,
                          const std::vector<RoundValues>&) const override {
    if (_round == 0) return "";
    std::vector<std::string> header = {"particle", "round"};
    header.insert(header.end(), plan.gridKeys.begin(), plan.gridKeys.end());
    header.push_back("weight");
    header.push_back("distance");
    std::string posterior = CsvLine(header);
    for (std::size_t i = 0; i < _particles.size(); ++i) {
      const Particle& p = _particles[i];
      std::vector<std::string> row = {std::to_string(i + 1), std::to_string(p.round)};
      for (std::size_t k = 0; k < p.u.size(); ++k) row.push_back(SampledValue(_search.ranges[k], p.u[k]));
      row.push_back(CsvNumber(p.weight / TotalWeight()));
      row.push_back(CsvNumber(p.distance));
      posterior += CsvLine(row);
    }
    std::string tolerances = "round,evaluations,tolerance,acceptance\n";
    for (std::size_t r = 0; r < _lines.size(); ++r) {
      const RoundLine& line = _lines[r];
      tolerances += CsvLine({std::to_string(r + 1), std::to_string(line.evaluations), CsvNumber(line.tolerance),
                             HasValue(line.acceptance) ? CsvNumber(line.acceptance) : ""});
    }
    // The tolerances are written only once the posterior has been; the first error ends the call.
    if (std::string error = WriteFileAtomically(dir / "posterior.csv", posterior); !error.empty()) return error;
    return WriteFileAtomically(dir / "tolerances.csv", tolerances);
  }

  std::vector<std::string> Status() const override {
    std::vector<std::string> lines;
    char line[512];
    std::snprintf(line, sizeof line, "evaluations: %lld of %lld used", static_cast<long long>(_evaluations),
                  static_cast<long long>(_search.evaluations));
    lines.push_back(line);
    if (_round == 0) return lines;
    const RoundLine& last = _lines.back();
    std::snprintf(line, sizeof line, "tolerance %.4g, acceptance rate %s (stop below %g)", last.tolerance,
                  HasValue(last.acceptance) ? CsvNumber(last.acceptance).c_str() : "-", _search.stop);
    lines.push_back(line);
    for (std::size_t k = 0; k < _search.ranges.size(); ++k) {
      double mean = 0, square = 0;
      for (const Particle& p : _particles) {
        // Reads back the text a run was given for this value, so mean and sd are in the key's
        // units and not in design values.
        const double x = std::stod(SampledValue(_search.ranges[k], p.u[k]));
        mean += p.weight / TotalWeight() * x;
        square += p.weight / TotalWeight() * x * x;
      }
      // The sd comes from the mean square less the squared mean; rounding can leave that slightly
      // negative when the particles nearly agree, so it is held at 0.
      std::snprintf(line, sizeof line, "  %s: weighted posterior mean %.4g, sd %.4g over %zu particles",
                    _search.ranges[k].name.c_str(), mean, std::sqrt(std::max(0.0, square - mean * mean)),
                    _particles.size());
      lines.push_back(line);
    }
    return lines;
  }

 private:
  // Averages only the runs that have a value: 4, NaN and 6 give 5. Targets off by 3 and 4 scales
  // give a distance of 5. An infinite distance sorts last and never counts as closer than the
  // tolerance.
  double Distance(const RoundValues& values, std::size_t first, std::size_t count) const {
    double sum = 0;
    for (std::size_t t = 0; t < _search.targets.size(); ++t) {
      double total = 0, n = 0;
      for (std::size_t s = first; s < first + count; ++s) {
        if (HasValue(values[s][t])) {
          total += values[s][t];
          ++n;
        }
      }
      if (n == 0) return std::numeric_limits<double>::infinity();
      const double d = (total / n - _search.targets[t].value) / _search.targets[t].scale;
      sum += d * d;
    }
    return std::sqrt(sum);
  }

  // The kept particles' weights are importance weights, prior over
  // proposal, all on one scale across rounds; they are normalised where
  // used.
  double TotalWeight() const {
    double total = 0;
    for (const Particle& p : _particles) total += p.weight;
    return total;
  }

  // The kernel's standard deviation per key: sqrt of twice the kept
  // particles' weighted variance.
  std::vector<double> KernelSd() const {
    std::vector<double> sd;
    const double total = TotalWeight();
    for (std::size_t k = 0; k < _search.ranges.size(); ++k) {
      double mean = 0, variance = 0;
      for (const Particle& p : _particles) mean += p.weight / total * p.u[k];
      for (const Particle& p : _particles) variance += p.weight / total * (p.u[k] - mean) * (p.u[k] - mean);
      // The floor gives an sd of at least 1e-12, since Kernel divides by it and particles that
      // agree on a key have variance 0. Two equally weighted particles at 0.4 and 0.6 have
      // variance 0.01, so sd is about 0.141.
      sd.push_back(std::sqrt(std::max(2 * variance, 1e-24)));
    }
    return sd;
  }

  // A product of independent normal densities, one per key. The normalising factor must stay: sd
  // changes from round to round, and weights from different rounds are compared.
  static double Kernel(const std::vector<double>& u, const std::vector<double>& v, const std::vector<double>& sd) {
    double density = 1;
    for (std::size_t k = 0; k < u.size(); ++k) {
      const double z = (u[k] - v[k]) / sd[k];
      density *= std::exp(-0.5 * z * z) / (sd[k] * std::sqrt(2 * kPi));
    }
    return density;
  }

  void Perturb(int fresh) {
    std::mt19937_64 random(RoundSeed(_search.seed, _round));
    const std::vector<double> sd = KernelSd();
    const double total = TotalWeight();
    for (int i = 0; i < fresh; ++i) {
      const double pick = DrawUnit(random) * total;
      std::size_t j = 0;
      // Walks the cumulative weights until they pass pick. With weights 1 and 3, a pick of 0.5
      // takes the first and a pick of 1 the second. The bound on j settles on the last particle if
      // rounding leaves the sum short.
      for (double sum = _particles[0].weight; j + 1 < _particles.size() && sum <= pick;) sum += _particles[++j].weight;
      std::vector<double> u(sd.size());
      for (std::size_t k = 0; k < sd.size(); ++k) {
        // Drawn again until within the prior; after many tries (a kernel
        // far wider than the range) the last draw is held to it.
        double x = 0;
        for (int tries = 0; tries < 1000; ++tries) {
          x = _particles[j].u[k] + sd[k] * DrawNormal(random);
          if (x >= 0 && x <= 1) break;
        }
        u[k] = std::clamp(x, 0.0, 1.0);
      }
      _drawn.push_back(std::move(u));
    }
  }

  // Held by reference, as is its search, so the study must outlive this object.
  const Study& _study;
  const Search& _search;
  std::vector<Particle> _particles;  // kept, closest first
  std::vector<RoundLine> _lines;      // per round taken
  int _round = 0, _runs = 0, _points = 0;
  std::int64_t _evaluations = 0;
  std::vector<std::vector<double>> _drawn;  // what Propose planned
};

}  // namespace

std::unique_ptr<RoundMethod> MakeAbc(const Study& study) { return std::make_unique<Abc>(study); }

PosteriorBins MakePosteriorBins(const RangeKey& key) {
  PosteriorBins bins;
  const double span = key.max - key.min;
  if (key.integer && span + 1 <= 2 * kPriorBins) {
    // One bin a value: each has the prior's share 1 / values.
    for (double v = key.min; v <= key.max + 0.5; v += 1) bins.edges.push_back(v - 0.5);
    // Closes the last bin. A key from 1 to 3 gets the edges 0.5, 1.5, 2.5 and 3.5, which puts each
    // value in the middle of its bin.
    bins.edges.push_back(key.max + 0.5);
    bins.prior.assign(bins.edges.size() - 1, 1 / (span + 1));
    return bins;
  }
  const double low = key.log ? std::log(key.min) : key.min, high = key.log ? std::log(key.max) : key.max;
  for (int b = 0; b <= kPriorBins; ++b) {
    const double u = low + (high - low) * b / kPriorBins;
    bins.edges.push_back(key.log ? std::exp(u) : u);
  }
  for (int b = 0; b < kPriorBins; ++b) {
    if (key.integer) {
      // The whole numbers in [edge b, edge b + 1), the last bin closed.
      const double from = std::ceil(bins.edges[b]);
      // A whole number on an inner edge belongs to the bin above, and the last bin keeps its upper
      // edge. For 0 to 40 the edges are 2 apart: the first bin holds 0 and 1, a share of 2/41, and
      // the last holds 38, 39 and 40, a share of 3/41.
      const double to = b + 1 == kPriorBins ? std::floor(bins.edges[b + 1]) : std::ceil(bins.edges[b + 1]) - 1;
      bins.prior.push_back(std::max(0.0, to - from + 1) / (span + 1));
    } else {
      bins.prior.push_back(1.0 / kPriorBins);
    }
  }
  return bins;
}

std::size_t PosteriorBin(const RangeKey& key, const PosteriorBins& bins, double value) {
  const std::size_t last = bins.prior.size() - 1;
  double at = 0;
  // The number of bins tells which layout MakePosteriorBins chose, so the two functions must
  // change together.
  if (key.integer && bins.prior.size() == static_cast<std::size_t>(key.max - key.min + 1)) {
    at = std::round(value - key.min);
  } else if (key.log) {
    at = std::floor((std::log(value) - std::log(key.min)) / (std::log(key.max) - std::log(key.min)) * kPriorBins + 1e-9);
  } else {
    at = std::floor((value - key.min) / (key.max - key.min) * kPriorBins + 1e-9);
  }
  // Values at or below the minimum go to bin 0 before the cast to an unsigned type. The maximum
  // itself comes out as 20 in the equal-width layout and is held to bin 19.
  return at <= 0 ? 0 : std::min(last, static_cast<std::size_t>(at));
}
