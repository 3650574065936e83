// The design of a sampled study: its points in the unit cube [0, 1]^k, one
// coordinate u per ranged key, and where each point stands in the design, so
// that the analysis (sweep/results/sensitivity.h) can take the design apart again.
//
//   sobol   Saltelli's design from a Sobol' sequence of 2k dimensions (the
//           Boost.Random engine's points, from its first): row j of A is
//           the first k coordinates of the sequence's point j, row j of B
//           the last k; A_B^i is A with column i taken from B. N (k + 2)
//           points, row by row: A_j, A_B^1_j ... A_B^k_j, B_j.
//   morris  r trajectories of k + 1 points on a grid of p levels (0, 1/(p-1),
//           ..., 1): a start drawn from the levels at most 1 - D, D = p / (2
//           (p - 1)); then each key, in a drawn order, moves by D, up from a
//           start or down to it (drawn per key).
//   lhs     N points, every key's range cut into N equal strata with
//           exactly one point in each: key i of point j lies uniformly in
//           stratum pi_i(j) of a drawn permutation pi_i.
// The draws come from std::mt19937_64 seeded with the study's seed, through
// the integer and real draws below (the standard's distributions are not the
// same from one library to the next), so a design is the same everywhere.
//
// DIR/design.csv holds it, one row per point:
//   point,group,step,key,u_<key 1>,...,u_<key k>
// sobol: group the base row j (1 ... N), step A, B or AB, key the key A_B
// took from B (empty for A and B); morris: group the trajectory (1 ... r),
// step 0 ... k, key the key that moved from the step before (empty at step
// 0); lhs: group the point, step and key empty. u is written as the shortest
// text that reads back as the same double.
#pragma once

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "sweep/study/study.h"

struct DesignPoint {
  int group = 0;          // sobol: base row; morris: trajectory; lhs: point (from 1)
  std::string step;       // sobol: "A", "B", "AB"; morris: "0" ... "k"; lhs: ""
  int key = -1;           // sobol AB, morris steps > 0: the key (index) at issue
  std::vector<double> u;  // one per key, in [0, 1]
};

struct Design {
  SampleMethod method = SampleMethod::kLhs;
  std::vector<std::string> keys;   // the ranged keys, in file order
  std::vector<DesignPoint> points;  // point p + 1 is points[p]
};

// REQUIRES: sample was parsed without error.
Design MakeDesign(const Sample& sample);

// The text of design.csv.
std::string DesignCsv(const Design& design);

// Reads dir/design.csv back (method as the study file gives it). Returns ""
// or one error line naming the file and line, or the file and what is wrong
// with its design as a whole: points that do not stand as the method's
// design has them (sobol: row j's A, A_B^i and B in order, as many of each;
// morris: 2 or more whole trajectories, each step moving its key).
std::string LoadDesign(const std::filesystem::path& dir, SampleMethod method, Design* design);

// The ranged keys' design values u of a search's first round: population
// points drawn uniformly from [0, 1)^k with the search's seed.
std::vector<std::vector<double>> FirstSearchPoints(const Search& search);

// A whole number drawn uniformly from 0 ... n - 1, by rejection so that no
// value is favoured. REQUIRES: n >= 1.
std::uint64_t DrawBelow(std::mt19937_64& random, std::uint64_t n);

// A real drawn uniformly from [0, 1) on a grid of 2^-32, so that j + u stays
// exact for every stratum j below 2^20.
double DrawUnit(std::mt19937_64& random);
