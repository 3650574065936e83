#include "sweep/results/runmeasure.h"

#include <algorithm>

#include "application/config.h"
#include "sweep/results/measures.h"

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

// A measure of measures.csv, from the file that gives it.
std::string TableValue(const RunFiles& files, int run, const MeasureOf& of, double* value, bool* has) {
  const std::vector<std::string> names = MeasureTable::Names();
  const bool trait = std::find(names.begin(), names.end(), of.measure) - names.begin() >= 10;
  const char* name = trait ? "traits.csv" : "network-metrics.csv";
  CsvTable table;
  if (std::string error = files.ReadTable(run, name, &table); !error.empty()) return error;
  MeasureTable measures(1);
  const std::string file = files.Where(run, name);
  std::string error = trait ? measures.AddTraits(table, file, 1) : measures.AddNetwork(table, file, 1);
  if (!error.empty()) return error;
  const std::vector<double>* values = measures.Values(1, of.generation, of.kind, of.measure);
  if (values != nullptr && !values->empty()) {
    *value = values->front();
    *has = true;
  }
  return "";
}

}  // namespace

std::vector<std::string> MeasureNames() {
  std::vector<std::string> names = {"coop_rate", "avg_score"};
  for (const std::string& name : MeasureTable::Names()) names.push_back(name);
  return names;
}

std::string CheckMeasure(const MeasureOf& of, const std::string& file) {
  const std::vector<std::string> names = MeasureNames();
  if (std::find(names.begin(), names.end(), of.measure) != names.end()) return "";
  const std::string closest = ClosestName(of.measure, names);
  return file + ":" + std::to_string(of.line) + ": unknown measure " + of.measure +
         (closest.empty() ? "" : " (did you mean " + closest + "?)");
}

std::string CheckMeasures(const Study& study, const std::string& file) {
  std::vector<const MeasureOf*> all;
  for (const Objective& objective : study.search.objectives) all.push_back(&objective.of);
  for (const Target& target : study.search.targets) all.push_back(&target.of);
  if (study.replication.on) all.push_back(&study.replication.of);
  for (const MeasureOf* of : all) {
    if (std::string error = CheckMeasure(*of, file); !error.empty()) return error;
  }
  return "";
}

std::string RunValue(const RunFiles& files, int run, const MeasureOf& of, double* value, bool* has) {
  *has = false;
  *value = 0;
  if (of.measure == "coop_rate" || of.measure == "avg_score") return MetricsValue(files, run, of, value, has);
  return TableValue(files, run, of, value, has);
}
