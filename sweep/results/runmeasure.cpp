#include "sweep/results/runmeasure.h"

#include <algorithm>

#include "application/config.h"
#include "sweep/results/measures.h"
#include "sweep/results/outcomes.h"

namespace {

// coop_rate or avg_score of the generation and kind, from metrics.csv.
std::string MetricsValue(const RunFiles& files, int run, const MeasureOf& of, double* value, bool* has) {
  CsvTable table;
  if (std::string error = files.ReadTable(run, "metrics.csv", &table); !error.empty()) return error;
  const std::string file = files.Where(run, "metrics.csv");
  const std::size_t gen = table.Column("generation"), kind = table.Column("kind"),
                    score = table.Column("avg_score"), moves = table.Column("moves"),
                    coops = table.Column("cooperations");
  for (std::size_t c : {gen, kind, score, moves, coops}) {
    if (c == std::string::npos) return file + ":1: lacks a column of generation,kind,avg_score,moves,cooperations";
  }
  const std::string generation = std::to_string(of.generation);
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    const std::vector<std::string>& row = table.rows[r];
    if (row[gen] != generation || row[kind] != of.kind) continue;
    double a = 0, m = 0, c = 0;
    if (!ParseNumber(row[score], &a) || !ParseNumber(row[moves], &m) || !ParseNumber(row[coops], &c)) {
      return file + ":" + std::to_string(r + 2) + ": avg_score, moves or cooperations is no number";
    }
    *has = of.measure == "avg_score" || m > 0;
    *value = of.measure == "avg_score" ? a : m > 0 ? c / m : 0;
    return "";
  }
  return "";
}

// The trade cycles of the run's generations, for the market measures that
// are per trader and cycle, and for its classes.
double Cycles(const StudyPlan& plan, int run) {
  double cycles = 0;
  ParseNumber(PlannedValue(plan, plan.runs[static_cast<std::size_t>(run - 1)], "IMax"), &cycles);
  return cycles;
}

// A measure of measures.csv, from the file that gives it.
std::string TableValue(const RunFiles& files, const StudyPlan& plan, int run, const MeasureOf& of,
                       double* value, bool* has) {
  const std::string name = MeasureTable::FileOf(of.measure);
  CsvTable table;
  if (std::string error = files.ReadTable(run, name, &table); !error.empty()) return error;
  MeasureTable measures(1);
  const std::string file = files.Where(run, name);
  std::string error = name == "traits.csv"           ? measures.AddTraits(table, file, 1)
                      : name == "network-metrics.csv" ? measures.AddNetwork(table, file, 1)
                                                      : measures.AddMarket(table, file, 1, Cycles(plan, run));
  if (!error.empty()) return error;
  const std::vector<double>* values = measures.Values(1, of.generation, of.kind, of.measure);
  if (values != nullptr && !values->empty()) {
    *value = values->front();
    *has = true;
  }
  return "";
}

// class:NAME: 1 when the run's market fell into class NAME in the
// generation, else 0, so that a point's mean is the share of its runs in it.
std::string ClassValue(const RunFiles& files, const StudyPlan& plan, int run, const MeasureOf& of,
                       double* value, bool* has) {
  CsvTable table;
  if (std::string error = files.ReadTable(run, "market.csv", &table); !error.empty()) return error;
  OutcomeTable outcomes(1);
  const std::string file = files.Where(run, "market.csv");
  if (std::string error = outcomes.Add(table, file, 1, Cycles(plan, run), plan.outcomes); !error.empty()) {
    return error;
  }
  const OutcomeTable::Counts* counts = outcomes.CountsOf(1, of.generation);
  if (counts == nullptr) return "";
  const std::string name = of.measure.substr(std::string(kClassMeasure).size());
  const auto k = std::find(kOutcomeClasses.begin(), kOutcomeClasses.end(), name) - kOutcomeClasses.begin();
  *value = static_cast<double>((*counts)[static_cast<std::size_t>(k)]);
  *has = true;
  return "";
}

// The fewest generations any run of the study can have: the smallest GMax
// of its grid or ranges, else its [base] value or xch's default.
long long FewestGenerations(const Study& study) {
  long long fewest = static_cast<long long>(FindConfigKey("GMax")->defaultValue);
  for (const auto& [key, value] : study.base) {
    if (key == "GMax") ParseNumber(value, &fewest);
  }
  for (const GridKey& key : study.grid) {
    if (key.name != "GMax") continue;
    for (const std::string& text : key.values) {
      long long value = 0;
      if (ParseNumber(text, &value)) fewest = std::min(fewest, value);
    }
  }
  for (const std::vector<RangeKey>* ranges : {&study.sample.ranges, &study.search.ranges}) {
    for (const RangeKey& key : *ranges) {
      if (key.name == "GMax") fewest = static_cast<long long>(key.min);
    }
  }
  return fewest;
}

}  // namespace

std::vector<std::string> MeasureNames() {
  std::vector<std::string> names = {"coop_rate", "avg_score"};
  for (const std::string& name : MeasureTable::Names()) {
    // A lineage's coalescence is known only once the run has ended: no
    // search or replication can take it generation by generation.
    if (MeasureTable::FileOf(name) != "lineage.csv") names.push_back(name);
  }
  for (const char* name : kOutcomeClasses) names.push_back(std::string(kClassMeasure) + name);
  return names;
}

std::string CheckMeasure(const MeasureOf& of, const std::string& file) {
  const std::string at = file + ":" + std::to_string(of.line) + ": ";
  const std::vector<std::string> names = MeasureNames();
  if (std::find(names.begin(), names.end(), of.measure) == names.end()) {
    const std::string closest = ClosestName(of.measure, names);
    return at + "unknown measure " + of.measure + (closest.empty() ? "" : " (did you mean " + closest + "?)");
  }
  if (of.measure.rfind(kClassMeasure, 0) == 0 && of.kind != "all") {
    return at + of.measure + " classifies the market of all traders: kind \"" + of.kind + "\" has no classes";
  }
  return "";
}

std::string CheckMeasures(const Study& study, const std::string& file) {
  std::vector<const MeasureOf*> all;
  for (const Objective& objective : study.search.objectives) all.push_back(&objective.of);
  for (const Target& target : study.search.targets) all.push_back(&target.of);
  if (study.replication.on) all.push_back(&study.replication.of);
  const long long last = FewestGenerations(study);
  for (const MeasureOf* of : all) {
    if (std::string error = CheckMeasure(*of, file); !error.empty()) return error;
    // A generation some runs never reach would give their points no value,
    // and a search or replication would go on without one.
    if (of->generation > last) {
      return file + ":" + std::to_string(of->line) + ": generation " + std::to_string(of->generation) +
             " is past the last generation of some of the study's runs (GMax " + std::to_string(last) + ")";
    }
  }
  return "";
}

std::string RunValue(const RunFiles& files, const StudyPlan& plan, int run, const MeasureOf& of,
                     double* value, bool* has) {
  *has = false;
  *value = 0;
  if (of.measure == "coop_rate" || of.measure == "avg_score") return MetricsValue(files, run, of, value, has);
  if (of.measure.rfind(kClassMeasure, 0) == 0) return ClassValue(files, plan, run, of, value, has);
  return TableValue(files, plan, run, of, value, has);
}
