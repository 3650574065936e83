// One run's value of a measure, by the names analyze gives measures
// (--measure): coop_rate (cooperations / moves) and avg_score from the run's
// metrics.csv, and every measure of measures.csv (sweep/results/measures.h)
// from its network-metrics.csv or traits.csv, in one generation and for one
// kind of trader. The searches and replication to a precision read their
// runs through here, so that a measure added to analyze is added here too,
// in RunValue and MeasureNames.
#pragma once

#include <string>
#include <vector>

#include "sweep/results/runfiles.h"
#include "sweep/study/study.h"

// Every measure's name: coop_rate, avg_score, then measures.csv's.
std::vector<std::string> MeasureNames();

// "" when the measure is one of MeasureNames, else one line naming the study
// file and line of its use ("FILE:LINE: unknown measure X (did you mean
// Y?)").
std::string CheckMeasure(const MeasureOf& of, const std::string& file);

// Every measure a study names (search objectives and targets, the measure of
// replication) checked; "" or the first error line.
std::string CheckMeasures(const Study& study, const std::string& file);

// The run's value of the measure: *has false when the run gives none (no
// moves for coop_rate, an empty field, no row of the generation and kind).
// REQUIRES: the run is done and not failed. Returns "" or one error line
// naming the file (and line) at fault.
std::string RunValue(const RunFiles& files, int run, const MeasureOf& of, double* value, bool* has);
