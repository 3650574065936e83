// One run's value of a measure, by the names analyze gives measures
// (--measure): coop_rate (cooperations / moves) and avg_score from the run's
// metrics.csv; every measure of measures.csv (sweep/results/measures.h) but
// the lineage's coalescence, from its network-metrics.csv, traits.csv or
// market.csv; and class:NAME, 1 when the run's market fell into class NAME
// (sweep/results/outcomes.h) and 0 when not, so that a point's mean is the
// share of its runs in the class; in one generation and for one kind of
// trader (class:NAME of kind all only). The searches and replication to a precision read their
// runs through here, so that a measure added to analyze is added here too,
// in RunValue and MeasureNames.
#pragma once

#include <string>
#include <vector>

#include "sweep/results/runfiles.h"
#include "sweep/study/plan.h"
#include "sweep/study/study.h"

inline constexpr const char* kClassMeasure = "class:";

// Every measure's name: coop_rate, avg_score, measures.csv's, then class:NAME
// of every class.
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
std::string RunValue(const RunFiles& files, const StudyPlan& plan, int run, const MeasureOf& of,
                     double* value, bool* has);
