// Keeps a running mean and variance for each point of a design and proposes further seeds where
// the interval is still too wide. Propose lists the next round's runs and notes in _pending which
// point each belongs to; Take folds the values in by that list, so Propose has to come first, even
// for a round that is already planned. Save and Restore carry only the seeds and the sums, from
// which Refresh works out the rest.
#define EVO_MODULE "REPLICATE"
#include "sweep/search/replicate.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include <boost/math/distributions/students_t.hpp>

#include "foundation/evocore.h"
#include "sweep/search/statetext.h"

namespace {

class Replicator : public RoundMethod {
 public:
  Replicator(const Study& study, const StudyPlan& plan)
      : _study(study), _r(study.replication),
        _points(static_cast<std::size_t>(plan.points)), _values(static_cast<std::size_t>(plan.points)) {
    for (const PlannedRun& run : plan.runs) {
      // The plan may already hold later rounds when the method is rebuilt; they repeat the same
      // points, so the first round is enough. Points count from 1, the vector from 0.
      if (run.run <= plan.roundEnds[0]) _values[static_cast<std::size_t>(run.point - 1)] = run.values;
    }
  }

  std::vector<MeasureOf> Measures() const override { return {_r.of}; }

  std::vector<PlannedRun> Propose() override {
    std::vector<PlannedRun> runs;
    _pending.clear();
    for (std::size_t p = 0; p < _points.size(); ++p) {
      const PointPrecision& point = _points[p];
      if (point.reached || point.seeds >= _r.max) continue;
      // The step is cut at max: with step 4, max 10 and 8 seeds run, the point gets 2 more.
      const int more = _round == 0 ? _r.min : std::min(_r.step, _r.max - point.seeds);
      for (int s = 0; s < more; ++s) {
        const std::int16_t seed = _study.seeds[static_cast<std::size_t>(point.seeds + s)];
        runs.push_back({_runs + static_cast<int>(runs.size()) + 1, static_cast<int>(p + 1), _values[p],
                        std::to_string(seed)});
        _pending.push_back(p);
      }
    }
    return runs;
  }

  void Take(const RoundValues& values) override {
    EVO_ASSERT(values.size() == _pending.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
      Sums& sums = _sums[_pending[i]];
      PointPrecision& point = _points[_pending[i]];
      // A run without a value still uses up its seed, so a point whose runs all fail stops at max
      // instead of being proposed forever.
      ++point.seeds;
      if (!HasValue(values[i][0])) continue;
      // Welford's update, so that the variance keeps its digits.
      ++sums.n;
      // delta uses the mean before the update and the last factor the mean after it, so the order
      // matters. For the values 2 and 4 the mean goes 2, 3 and m2 goes 0, 2, a sample variance of
      // 2 / 1 = 2.
      const double delta = values[i][0] - sums.mean;
      sums.mean += delta / sums.n;
      sums.m2 += delta * (values[i][0] - sums.mean);
    }
    for (std::size_t p = 0; p < _points.size(); ++p) Refresh(p);
    _runs += static_cast<int>(values.size());
    ++_round;
  }

  std::string Save() const override {
    StateWriter out;
    out.Word("replication").Whole(_round).Whole(_runs).Whole(static_cast<std::int64_t>(_points.size())).End();
    for (std::size_t p = 0; p < _points.size(); ++p) {
      out.Whole(_points[p].seeds).Number(_sums[p].n).Number(_sums[p].mean).Number(_sums[p].m2).End();
    }
    return out.Text();
  }

  std::string Restore(const std::string& text) override {
    StateReader in(text);
    in.Expect("replication");
    _round = static_cast<int>(in.Whole());
    _runs = static_cast<int>(in.Whole());
    if (in.Whole() != static_cast<std::int64_t>(_points.size())) return "not a state of this study's points";
    for (std::size_t p = 0; p < _points.size() && in.Ok(); ++p) {
      _points[p].seeds = static_cast<int>(in.Whole());
      // Braces evaluate from left to right, which function arguments would not guarantee, so the
      // reads follow the order in which Save writes n, mean and m2.
      _sums[p] = {in.Number(), in.Number(), in.Number()};
      Refresh(p);
    }
    return in.Ok() ? "" : "not a state of replication to a precision";
  }

  int Round() const override { return _round; }

  std::string WriteTables(const std::filesystem::path&, const StudyPlan&,
                          const std::vector<RoundValues>&) const override {
    return "";  // summary.csv says it: collect
  }

  std::vector<std::string> Status() const override {
    int reached = 0, atMax = 0, seeds = 0;
    for (const PointPrecision& point : _points) {
      reached += point.reached;
      atMax += !point.reached && point.seeds >= _r.max;
      seeds += point.seeds;
    }
    char line[256];
    std::snprintf(line, sizeof line,
                  "%d of %zu points reached +-%g (95 %% interval of %s, %s traders, generation %d), "
                  "%d ran max seeds without; %d runs taken",
                  reached, _points.size(), _r.halfWidth, _r.of.measure.c_str(), _r.of.kind.c_str(),
                  _r.of.generation, atMax, seeds);
    return {line};
  }

  const std::vector<PointPrecision>& Points() const { return _points; }

 private:
  struct Sums {
    double n = 0, mean = 0, m2 = 0;
  };

  void Refresh(std::size_t p) {
    const Sums& sums = _sums[p];
    PointPrecision& point = _points[p];
    point.values = static_cast<int>(sums.n);
    point.mean = sums.mean;
    // Below 2 values the variance passed is ignored and the half-width is infinite, so the point
    // cannot pass a finite limit on a single run.
    point.halfWidth = HalfWidth95(sums.n, sums.n > 1 ? sums.m2 / (sums.n - 1) : 0);
    point.reached = point.halfWidth <= _r.halfWidth;
  }

  const Study& _study;
  const Replication& _r;
  std::vector<PointPrecision> _points;
  // Sized from _points, so it has to stay declared after it: members are initialised in the order
  // of declaration.
  std::vector<Sums> _sums = std::vector<Sums>(_points.size());
  std::vector<std::vector<std::string>> _values;  // per point
  std::vector<std::size_t> _pending;              // per proposed run, its point's index
  int _round = 0, _runs = 0;
};

}  // namespace

std::unique_ptr<RoundMethod> MakeReplication(const Study& study, const StudyPlan& plan) {
  return std::make_unique<Replicator>(study, plan);
}

const std::vector<PointPrecision>& PrecisionOf(const RoundMethod& method) {
  return dynamic_cast<const Replicator&>(method).Points();
}

double HalfWidth95(double n, double variance) {
  if (n < 2) return std::numeric_limits<double>::infinity();
  const boost::math::students_t t(n - 1);
  // Leaving 2.5 % in the upper tail gives the two-sided 95 % factor. For n = 2 and variance 2 the
  // result is about 12.71 * sqrt(2 / 2) = 12.71; equal values give 0.
  return boost::math::quantile(boost::math::complement(t, 0.025)) * std::sqrt(variance / n);
}
