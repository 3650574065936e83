// Drives pagmo's nsga2 one generation at a time while the runs take place outside it. Propose
// starts a generation whose batch evaluator throws as soon as the offspring are known, and plans
// their runs, plus further runs for some members. Take replays that generation from the same
// population and seed, this time with the measured fitness, and matches the survivors to members.
// The replay works only if _members and _round are unchanged in between, so new runs of old
// members are added after selection. The tables are built from the values of all rounds, while the
// members' running sums steer the search.
#define EVO_MODULE "NSGA2"
#include "sweep/search/nsga2.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>

#include <pagmo/algorithms/nsga2.hpp>
#include <pagmo/bfe.hpp>
#include <pagmo/population.hpp>
#include <pagmo/problem.hpp>
#include <pagmo/utils/multi_objective.hpp>

#include "foundation/evocore.h"
#include "sweep/io/csvtable.h"
#include "sweep/io/files.h"
#include "sweep/results/stats.h"
#include "sweep/search/statetext.h"
#include "sweep/study/design.h"

namespace {

// Worse than any measured objective: the objective of a point without a
// value.
constexpr double kNoValue = 1e300;

// The problem pagmo sees: k design values in [0, 1], m objectives. Its
// points are evaluated in batches only (Batch).
struct Problem {
  // pagmo requires a problem type to be default constructible, hence the initial values; Offspring
  // sets the real sizes.
  std::size_t keys = 1, objectives = 2;
  // pagmo's interface demands this method. It is not reached, because parents enter the population
  // with their fitness and offspring go through Batch.
  pagmo::vector_double fitness(const pagmo::vector_double&) const {
    throw std::logic_error("the search evaluates its points in batches");
  }
  std::pair<pagmo::vector_double, pagmo::vector_double> get_bounds() const {
    return {pagmo::vector_double(keys, 0.0), pagmo::vector_double(keys, 1.0)};
  }
  pagmo::vector_double::size_type get_nobj() const { return objectives; }
};

// What the batch evaluator hands over or is given.
struct BatchState {
  pagmo::vector_double offspring;  // as pagmo asked for them, point after point
  pagmo::vector_double fitness;    // empty: hand over the offspring and stop
};

// Thrown to end the generation once its offspring are known.
struct OffspringKnown {};

// pagmo stores its own copy of the evaluator. The shared pointer lets that copy write to the state
// Offspring still holds.
struct Batch {
  std::shared_ptr<BatchState> state;
  pagmo::vector_double operator()(const pagmo::problem&, const pagmo::vector_double& points) const {
    // An empty fitness selects the first pass. The exception leaves evolve at this point and is
    // caught in Offspring, which reads the points stored just before.
    if (state->fitness.empty()) {
      state->offspring = points;
      throw OffspringKnown();
    }
    // The same generation taken again: the same offspring.
    EVO_ASSERT(points == state->offspring);
    // One flat vector, the objectives of the first offspring, then those of the second, in the
    // order the points were asked for.
    return state->fitness;
  }
};

// One objective's runs of a point, summed.
struct Sums {
  // A running mean and sum of squared deviations, so that later runs can be added without keeping
  // the earlier ones. Adding 2 and then 4 gives n 2, mean 3 and m2 2.
  double n = 0, mean = 0, m2 = 0;
  void Add(double x) {
    // Runs without a value do not count here, so n can be less than the member's seeds.
    if (!HasValue(x)) return;
    ++n;
    const double delta = x - mean;
    mean += delta / n;
    // Uses the mean already updated, while delta was taken from the old one; the product of the
    // two is what keeps m2 exact.
    m2 += delta * (x - mean);
  }
};

struct Member {
  int point = 0;
  // Counts runs without a value too, because it is also the index of the next unused seed in the
  // study's list.
  int seeds = 0;  // runs
  std::vector<double> u;
  std::vector<Sums> sums;  // per objective
};

const char* GoalName(const Objective& objective) {
  return objective.goal == Goal::kMinimize ? "minimize" : objective.goal == Goal::kMaximize ? "maximize" : "target";
}

class Nsga2 : public RoundMethod {
 public:
  explicit Nsga2(const Study& study) : _study(study), _search(study.search) {}

  std::vector<MeasureOf> Measures() const override {
    std::vector<MeasureOf> measures;
    for (const Objective& objective : _search.objectives) measures.push_back(objective.of);
    return measures;
  }

  // Plans the offspring's runs first and those of the re-evaluated members after them; Take finds
  // the values by this layout. Only the two planned lists change, so a second call gives the same
  // plan.
  std::vector<PlannedRun> Propose() override {
    _offspring.clear();
    _reevaluated.clear();
    if (_round == 0) {
      _offspring = FirstSearchPoints(_search);
    } else {
      // A generation is planned only if the budget covers all its offspring. Re-evaluations get
      // what is left beyond that.
      if (_evaluations + _search.population > _search.evaluations) return {};
      _offspring = Offspring(nullptr);
      ChooseReevaluations();
    }
    std::vector<PlannedRun> runs;
    const std::size_t r = static_cast<std::size_t>(_search.replications);
    for (std::size_t i = 0; i < _offspring.size(); ++i) {
      for (std::size_t s = 0; s < r; ++s) AddRun(_points + static_cast<int>(i) + 1, _offspring[i], s, &runs);
    }
    for (std::size_t m : _reevaluated) {
      for (std::size_t s = 0; s < r; ++s) {
        // Continues with seeds the member has not used: after 3 runs, 3 more replications take the
        // seeds at index 3, 4 and 5. New points start at index 0.
        AddRun(_members[m].point, _members[m].u, static_cast<std::size_t>(_members[m].seeds) + s, &runs);
      }
    }
    return runs;
  }

  // Selection comes first, then the further runs of old members are added, then the counters move.
  // Adding those runs earlier would change the parents' fitness, and the replayed generation could
  // produce other offspring than the ones that were run.
  void Take(const RoundValues& values) override {
    const std::size_t r = static_cast<std::size_t>(_search.replications);
    EVO_ASSERT(values.size() == (_offspring.size() + _reevaluated.size()) * r);
    std::vector<Member> offspring;
    for (std::size_t i = 0; i < _offspring.size(); ++i) {
      Member& member = offspring.emplace_back();
      member.point = _points + static_cast<int>(i) + 1;
      member.u = _offspring[i];
      member.sums.resize(_search.objectives.size());
      for (std::size_t s = 0; s < r; ++s) AddRunValues(values[i * r + s], &member);
    }
    // The re-evaluations' runs, by point: taken in after the selection.
    std::map<int, std::vector<const std::vector<double>*>> again;
    // Keyed by point number because _reevaluated holds indices into the present _members, which
    // Select is about to replace.
    for (std::size_t j = 0; j < _reevaluated.size(); ++j) {
      for (std::size_t s = 0; s < r; ++s) {
        // The re-evaluations' values start after those of all offspring. With 40 offspring and 2
        // replications, the second re-evaluated member's first run is at (40 + 1) * 2 = 82.
        again[_members[_reevaluated[j]].point].push_back(&values[(_offspring.size() + j) * r + s]);
      }
    }
    if (_round == 0) {
      _members = std::move(offspring);
    } else {
      Select(offspring);
    }
    for (Member& member : _members) {
      const auto it = again.find(member.point);
      // A re-evaluated member that selection dropped is not found here, and its new runs no longer
      // affect the search; they still count towards the budget and the tables.
      if (it == again.end()) continue;
      for (const std::vector<double>* run : it->second) AddRunValues(*run, &member);
    }
    // A re-evaluation costs as much of the budget as a new point, but it keeps its point number,
    // so _points grows by the offspring alone.
    _evaluations += static_cast<std::int64_t>(_offspring.size() + _reevaluated.size());
    _runs += static_cast<int>(values.size());
    _points += static_cast<int>(_offspring.size());
    ++_round;
  }

  std::string Save() const override {
    StateWriter out;
    out.Word("nsga2").Whole(_round).Whole(_runs).Whole(_points).Whole(_evaluations)
        .Whole(static_cast<std::int64_t>(_members.size())).End();
    for (const Member& member : _members) {
      out.Whole(member.point).Whole(member.seeds).Numbers(member.u);
      // The number of sums is not written; Restore takes it from the study's objectives, so the
      // text can be read only with the study it came from.
      for (const Sums& sums : member.sums) out.Number(sums.n).Number(sums.mean).Number(sums.m2);
      out.End();
    }
    return out.Text();
  }

  std::string Restore(const std::string& text) override {
    StateReader in(text);
    in.Expect("nsga2");
    _round = static_cast<int>(in.Whole());
    _runs = static_cast<int>(in.Whole());
    _points = static_cast<int>(in.Whole());
    _evaluations = in.Whole();
    const std::int64_t members = in.Whole();
    _members.clear();
    for (std::int64_t i = 0; i < members && in.Ok(); ++i) {
      Member& member = _members.emplace_back();
      member.point = static_cast<int>(in.Whole());
      member.seeds = static_cast<int>(in.Whole());
      member.u = in.Numbers();
      // The braces fix the order of the three reads as n, mean and m2, the order Save wrote.
      for (std::size_t o = 0; o < _search.objectives.size(); ++o) member.sums.push_back({in.Number(), in.Number(), in.Number()});
      if (member.u.size() != _search.ranges.size()) return "a member without a value of every key";
    }
    // After a round the population has its full size, so any other count means a state of a
    // different study or a damaged text.
    if (!in.Ok() || members != _search.population) return "not a state of an nsga2 search of this study";
    return "";
  }

  int Round() const override { return _round; }

  std::string WriteTables(const std::filesystem::path& dir, const StudyPlan& plan,
                          const std::vector<RoundValues>& rounds) const override;

  std::vector<std::string> Status() const override {
    std::vector<std::string> lines;
    char line[512];
    std::snprintf(line, sizeof line, "evaluations: %lld of %lld used", static_cast<long long>(_evaluations),
                  static_cast<long long>(_search.evaluations));
    lines.push_back(line);
    if (_members.empty()) return lines;
    std::vector<std::size_t> front;
    const std::vector<pagmo::pop_size_t> ranks = Ranks(_members);
    for (std::size_t i = 0; i < _members.size(); ++i) {
      if (ranks[i] == 0) front.push_back(i);
    }
    std::snprintf(line, sizeof line, "front: %zu of the population's %zu points; best means:", front.size(),
                  _members.size());
    lines.push_back(line);
    for (std::size_t o = 0; o < _search.objectives.size(); ++o) {
      const Objective& objective = _search.objectives[o];
      std::size_t best = 0;
      for (std::size_t i = 1; i < _members.size(); ++i) {
        // Compares the minimised form, so one test serves all goals, while the line printed below
        // shows the plain mean. On a tie the earlier member stays.
        if (Minimised(_members[i], o) < Minimised(_members[best], o)) best = i;
      }
      std::string target = objective.goal == Goal::kTarget ? " " + CsvNumber(objective.target) : "";
      std::snprintf(line, sizeof line, "  %s (%s, %s traders, generation %d): %.4g at point %d (%d runs)",
                    objective.of.measure.c_str(), (GoalName(objective) + target).c_str(),
                    objective.of.kind.c_str(), objective.of.generation, _members[best].sums[o].mean,
                    _members[best].point, _members[best].seeds);
      lines.push_back(line);
    }
    return lines;
  }

 private:
  void AddRun(int point, const std::vector<double>& u, std::size_t seed, std::vector<PlannedRun>* runs) const {
    std::vector<std::string> values;
    // pagmo's operators keep within the bounds; SampledValue needs it.
    for (std::size_t k = 0; k < u.size(); ++k) {
      values.push_back(SampledValue(_search.ranges[k], std::clamp(u[k], 0.0, 1.0)));
    }
    // Both groups of runs are appended to one vector, so its size numbers them without a gap after
    // the runs already taken.
    runs->push_back({_runs + static_cast<int>(runs->size()) + 1, point, std::move(values),
                     std::to_string(_study.seeds[seed])});
  }

  // The values in run follow Measures, which lists the objectives in order, so index o means the
  // same objective on both sides.
  static void AddRunValues(const std::vector<double>& run, Member* member) {
    ++member->seeds;
    for (std::size_t o = 0; o < run.size(); ++o) member->sums[o].Add(run[o]);
  }

  // pagmo minimises every objective, so each goal is turned into a value where less is better: a
  // mean of 5 to maximise becomes -5, and for a target of 10 the means 7 and 13 both become 3.
  double Minimised(const Member& member, std::size_t o) const {
    const Sums& sums = member.sums[o];
    // Returned before the goal is looked at, as negating it for a maximised objective would make a
    // point without values the best one.
    if (sums.n == 0) return kNoValue;
    const Objective& objective = _search.objectives[o];
    switch (objective.goal) {
      case Goal::kMinimize: return sums.mean;
      case Goal::kMaximize: return -sums.mean;
      case Goal::kTarget: return std::abs(sums.mean - objective.target);
    }
    return sums.mean;
  }

  pagmo::vector_double Fitness(const Member& member) const {
    pagmo::vector_double f;
    for (std::size_t o = 0; o < member.sums.size(); ++o) f.push_back(Minimised(member, o));
    return f;
  }

  // The fourth part of pagmo's result is the rank per point, 0 for those no other point dominates.
  std::vector<pagmo::pop_size_t> Ranks(const std::vector<Member>& members) const {
    std::vector<pagmo::vector_double> fits;
    for (const Member& member : members) fits.push_back(Fitness(member));
    return std::get<3>(pagmo::fast_non_dominated_sorting(fits));
  }

  // One generation of nsga2 from the population: its offspring, or with
  // their fitness given (fitness, offspring's order) the next population in
  // *next (members by their points, from parents and offspring).
  std::vector<std::vector<double>> Offspring(const std::vector<Member>* offspring,
                                             std::vector<Member>* next = nullptr) const {
    const std::size_t k = _search.ranges.size();
    pagmo::problem problem{Problem{k, _search.objectives.size()}};
    // Created empty, so pagmo draws and evaluates no points of its own; the members are then added
    // with their known fitness.
    pagmo::population population{problem, 0u, 0u};
    for (const Member& member : _members) population.push_back(member.u, Fitness(member));
    auto state = std::make_shared<BatchState>();
    if (offspring != nullptr) {
      for (const Member& member : *offspring) {
        // Flattened point after point, the form in which pagmo hands its points to Batch, which
        // compares the two for equality.
        state->offspring.insert(state->offspring.end(), member.u.begin(), member.u.end());
        const pagmo::vector_double f = Fitness(member);
        state->fitness.insert(state->fitness.end(), f.begin(), f.end());
      }
    }
    // Depends on the round, so Propose and the Take after it must see the same _round. The 64-bit
    // value is cut to the width of unsigned that pagmo accepts.
    const unsigned seed = static_cast<unsigned>(RoundSeed(_search.seed, _round));
    // Runs a single generation. The mutation probability is 1/k per key, so with 4 keys it is 0.25
    // and on average one key of a child is mutated.
    pagmo::nsga2 algorithm(1u, 0.95, 10., 1.0 / static_cast<double>(k), 50., seed);
    algorithm.set_bfe(pagmo::bfe{Batch{state}});
    std::vector<std::vector<double>> points;
    try {
      const pagmo::population evolved = algorithm.evolve(population);
      // evolve returns only when Batch had a fitness to give, so both arguments must be set by
      // then.
      EVO_ASSERT(offspring != nullptr && next != nullptr);
      // pagmo keeps the survivors' decision vectors and fitness: each is
      // a parent or a child, taken once.
      std::vector<const Member*> candidates;
      for (const Member& member : _members) candidates.push_back(&member);
      for (const Member& member : *offspring) candidates.push_back(&member);
      next->clear();
      for (std::size_t i = 0; i < evolved.size(); ++i) {
        const auto it = std::find_if(candidates.begin(), candidates.end(), [&](const Member* m) {
          // Exact comparison works because pagmo copies the vectors unchanged and Fitness gives
          // the same result for the same sums. A candidate is set to null once taken, so two
          // members with equal values and fitness are both matched, each to its own point.
          return m != nullptr && m->u == evolved.get_x()[i] && Fitness(*m) == evolved.get_f()[i];
        });
        EVO_ASSERT(it != candidates.end());
        next->push_back(**it);
        *it = nullptr;
      }
    } catch (const OffspringKnown&) {
      // Cuts the flat vector into points of k values: with 3 keys, 12 numbers give 4 points.
      for (std::size_t i = 0; i + k <= state->offspring.size(); i += k) {
        std::vector<double> u(state->offspring.begin() + static_cast<std::ptrdiff_t>(i),
                              state->offspring.begin() + static_cast<std::ptrdiff_t>(i + k));
        points.push_back(std::move(u));
      }
    }
    return points;
  }

  void Select(const std::vector<Member>& offspring) {
    // Collected apart from _members, because Offspring copies the survivors out of _members while
    // it fills this.
    std::vector<Member> next;
    Offspring(&offspring, &next);
    _members = std::move(next);
  }

  void ChooseReevaluations() {
    // What remains once the coming offspring are paid for. With a budget of 200, 154 used and a
    // population of 40, 6 remain, so a wish for 10 re-evaluations is cut to 6.
    const std::int64_t left = _search.evaluations - _evaluations - _search.population;
    const std::int64_t wanted = std::min<std::int64_t>(
        std::lround(_search.reevaluate * _search.population), left);
    const std::vector<pagmo::pop_size_t> ranks = Ranks(_members);
    std::vector<std::size_t> order(_members.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Prefers the best front, then members with the fewest runs, whose means are the least
    // certain. Point numbers are unique among members, so no ties remain and repeated calls to
    // Propose choose the same ones.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      if (ranks[a] != ranks[b]) return ranks[a] < ranks[b];
      if (_members[a].seeds != _members[b].seeds) return _members[a].seeds < _members[b].seeds;
      return _members[a].point < _members[b].point;
    });
    for (std::size_t i : order) {
      if (static_cast<std::int64_t>(_reevaluated.size()) >= wanted) break;
      // Passes over a member whose next replications would run past the study's seeds, and goes on
      // to the next: with 10 seeds and 4 replications, a member with 8 runs is left out.
      if (static_cast<std::size_t>(_members[i].seeds + _search.replications) > _study.seeds.size()) continue;
      _reevaluated.push_back(i);
    }
  }

  // Only a reference is kept, so the study must outlive the method.
  const Study& _study;
  const Search& _search;
  std::vector<Member> _members;  // the population
  int _round = 0, _runs = 0, _points = 0;
  std::int64_t _evaluations = 0;
  // What Propose planned.
  std::vector<std::vector<double>> _offspring;
  std::vector<std::size_t> _reevaluated;  // members
};

// The table's rows of the points, with the ranks among them.
std::string TableRows(const Study& study, const std::vector<int>& points,
                      const std::vector<std::vector<std::vector<double>>>& values,  // point, objective, runs
                      const std::vector<int>& firstRounds, const std::vector<int>& runsOf,
                      const StudyPlan& plan) {
  const Search& search = study.search;
  std::vector<pagmo::vector_double> fits;
  for (int p : points) {
    pagmo::vector_double f;
    for (std::size_t o = 0; o < search.objectives.size(); ++o) {
      const std::vector<double>& v = values[static_cast<std::size_t>(p - 1)][o];
      // The same conversion as Minimised, but from the separate run values rather than the running
      // sums; a change to one has to be made in the other.
      double mean = kNoValue;
      if (!v.empty()) mean = Summarize(v).mean;
      const Objective& objective = search.objectives[o];
      if (!v.empty() && objective.goal == Goal::kMaximize) mean = -mean;
      if (!v.empty() && objective.goal == Goal::kTarget) mean = std::abs(mean - objective.target);
      f.push_back(mean);
    }
    fits.push_back(f);
  }
  // Ranks hold among the points passed in, so the two tables rank over different sets. pagmo's
  // sorting refuses fewer than two points, so a single one gets rank 0 directly.
  const std::vector<pagmo::pop_size_t> ranks =
      fits.size() > 1 ? std::get<3>(pagmo::fast_non_dominated_sorting(fits)) : std::vector<pagmo::pop_size_t>(fits.size(), 0);
  std::string text;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const int p = points[i];
    // Point and run numbers count from 1 and the vectors from 0, hence both subtractions. The key
    // values are the texts the point's first run was planned with.
    const PlannedRun& first = plan.runs[static_cast<std::size_t>(plan.firstRuns[static_cast<std::size_t>(p - 1)] - 1)];
    const int runs = runsOf[static_cast<std::size_t>(p - 1)];
    std::vector<std::string> lead = {std::to_string(p), std::to_string(firstRounds[static_cast<std::size_t>(p - 1)])};
    lead.insert(lead.end(), first.values.begin(), first.values.end());
    lead.push_back(std::to_string(runs));
    lead.push_back(std::to_string(ranks[i] + 1));
    for (std::size_t o = 0; o < search.objectives.size(); ++o) {
      const Objective& objective = search.objectives[o];
      std::vector<std::string> row = lead;
      row.push_back(std::to_string(o + 1));
      row.push_back(objective.of.measure);
      row.push_back(objective.of.kind);
      row.push_back(std::to_string(objective.of.generation));
      row.push_back(objective.goal == Goal::kTarget ? CsvNumber(objective.target) : GoalName(objective));
      const std::vector<double>& v = values[static_cast<std::size_t>(p - 1)][o];
      std::string fields = v.empty() ? ",,," : SummaryFields(v);
      // mean,sd,ci_low,ci_high without sd
      const std::size_t a = fields.find(','), b = fields.find(',', a + 1);
      // Cuts out the second field: "5,1,4,6" becomes "5,4,6", and the ",,," of a point without
      // values becomes ",,", which leaves three empty columns.
      fields = fields.substr(0, a) + fields.substr(b);
      std::string line = CsvLine(row);
      // Overwrites the line end from CsvLine with a comma, so that the summary fields continue the
      // same row.
      line.back() = ',';
      text += line + fields + "\n";
    }
  }
  return text;
}

// Regroups the values of all rounds by point. A point evaluated in several rounds gathers its runs
// in one list, including points that have since left the population.
std::string Nsga2::WriteTables(const std::filesystem::path& dir, const StudyPlan& plan,
                               const std::vector<RoundValues>& rounds) const {
  std::vector<std::vector<std::vector<double>>> values(
      static_cast<std::size_t>(plan.points), std::vector<std::vector<double>>(_search.objectives.size()));
  std::vector<int> firstRounds(static_cast<std::size_t>(plan.points), 0);
  std::vector<int> runsOf(static_cast<std::size_t>(plan.points), 0);
  std::vector<int> evaluated;
  for (std::size_t r = 0; r < rounds.size(); ++r) {
    // The start is a run number counted from 1, and a round's values follow the plan's order, so
    // value i belongs to the run at index start - 1 + i.
    const int start = plan.RoundStart(static_cast<int>(r + 1));
    for (std::size_t i = 0; i < rounds[r].size(); ++i) {
      const int p = plan.runs[static_cast<std::size_t>(start - 1) + i].point;
      ++runsOf[static_cast<std::size_t>(p - 1)];
      // Zero marks a point not met before. evaluated therefore lists the points once, in the order
      // of their first run, and search.csv follows that order.
      if (firstRounds[static_cast<std::size_t>(p - 1)] == 0) {
        firstRounds[static_cast<std::size_t>(p - 1)] = static_cast<int>(r + 1);
        evaluated.push_back(p);
      }
      for (std::size_t o = 0; o < rounds[r][i].size(); ++o) {
        if (HasValue(rounds[r][i][o])) values[static_cast<std::size_t>(p - 1)][o].push_back(rounds[r][i][o]);
      }
    }
  }
  std::vector<std::string> header = {"point", "round"};
  header.insert(header.end(), plan.gridKeys.begin(), plan.gridKeys.end());
  for (const char* column : {"replications", "rank", "objective", "measure", "kind", "generation", "goal",
                             "mean", "ci_low", "ci_high"}) {
    header.push_back(column);
  }
  // Only the rounds taken count: a planned round not yet run is left out.
  StudyPlan taken = plan;
  taken.roundEnds.resize(rounds.size());
  // Without a round there is nothing to write, and leaving here keeps Ranks from being called with
  // an empty population.
  if (taken.roundEnds.empty()) return "";
  std::vector<int> front;
  const std::vector<pagmo::pop_size_t> ranks = Ranks(_members);
  for (std::size_t i = 0; i < _members.size(); ++i) {
    if (ranks[i] == 0) front.push_back(_members[i].point);
  }
  // By point number, as the population's own order comes from pagmo's selection.
  std::sort(front.begin(), front.end());
  const std::string head = CsvLine(header);
  // pareto.csv is written only after search.csv has succeeded; the first error is returned.
  if (std::string error = WriteFileAtomically(dir / "search.csv",
                                              head + TableRows(_study, evaluated, values, firstRounds, runsOf, taken));
      !error.empty()) {
    return error;
  }
  return WriteFileAtomically(dir / "pareto.csv", head + TableRows(_study, front, values, firstRounds, runsOf, taken));
}

}  // namespace

std::unique_ptr<RoundMethod> MakeNsga2(const Study& study) { return std::make_unique<Nsga2>(study); }
