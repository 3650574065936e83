// The lineage of a run: a number for every genome the run creates, and for
// every trader of every generation the parents, the crossover block and the
// mutations it was bred with, as the populations tell them while they breed.
//
// Ids: the traders of the first generation are 1 ... N in list order, which
// is the order the populations create them in; every child bred after gets
// the next number, in the order the populations breed (population by
// population, children in index order); an elite carries its genome, and its
// id, into the next generation. A run creates at most 32767 genomes per
// generation over at most 32767 generations, so an id fits 32 bits.
//
// Two data files are written from it: the lineage file (a row per trader and
// generation, as the run goes) and the phylogeny file (a row per id, at the
// end, in the ALife data standard for phylogenies).
//
// Everything here only reads: the populations tell their births through the
// breeding sink, which makes no draw and changes no trader.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "application/observer.h"
#include "application/xchsim.h"
#include "evolution/populat.h"

// One trader of a generation in the lineage.
struct LineageEntry {
  std::int32_t id = 0;
  // The ids of the two parents, in the order they were chosen (the same
  // twice where one individual was chosen twice); 0 in the first generation
  // and for an elite.
  std::int32_t parent1 = 0;
  std::int32_t parent2 = 0;
  bool elite = false;
  bool bred = false;  // a child: breeding holds its block and mutations
  evoBreeding breeding;
};

// Follows the ids through the generations. Owns nothing but its tables; the
// individuals are borrowed, and only compared by address.
class Lineage : public evoBreedingSink {
 public:
  // The entries of a generation's individuals, in the order given; they
  // become the parents of the births that follow. The first call numbers
  // them 1 ... N. REQUIRES: every later individual was born since the last
  // call.
  const std::vector<LineageEntry>& Generation(const std::vector<evoPType*>& individuals);
  // REQUIRES: the parents are individuals of the last Generation call.
  void Born(const evoBirth& birth) override;
  // The highest id given so far (0 before the first generation).
  std::int32_t LastId() const { return _lastId; }

 private:
  std::unordered_map<const evoPType*, std::int32_t> _parents;  // the last generation's ids
  std::unordered_map<const evoPType*, LineageEntry> _born;     // since the last generation
  std::vector<LineageEntry> _generation;
  std::int32_t _lastId = 0;
  bool _started = false;  // a generation was numbered
};

// The lineage file's header line: generation,trader,kind,id,parent1,parent2,
// elite,crossover_from,crossover_to,mutations.
std::string LineageHeader();
// A trader's row of the lineage file for generation (1-based): its name and
// kind as the traits file gives them, then the entry; parents, block and
// mutations (ascending, separated by ';') empty where there are none.
std::string LineageRow(std::int32_t generation, const std::string& trader, const char* kind,
                       const LineageEntry& entry);

// The phylogeny file's header line: id,ancestor_list,origin_time,
// destruction_time,kind,family.
std::string PhylogenyHeader();

// One id of the phylogeny: its parents, the generations it lived through,
// its kind, and its family in its first generation.
struct Taxon {
  std::int32_t parent1 = 0;  // 0: none (the first generation)
  std::int32_t parent2 = 0;
  std::int32_t origin = 0;  // its first generation
  std::int32_t last = 0;    // its last generation
  const char* kind = "";
  std::string family;
};
// The phylogeny file's row of id: ancestor_list "[p1,p2]" (quoted, as it
// holds a comma) or [none]; destruction_time the generation after its last,
// none when the last is the run's final generation.
std::string PhylogenyRow(std::int32_t id, const Taxon& taxon, std::int32_t finalGeneration);

// xch --lineage FILE: every generation's rows, trader by trader in list
// order, written and flushed generation by generation like the metrics.
class LineageObserver : public RunObserver {
 public:
  bool OnStart(xchSimulation& simulation, std::string* error) override;
  bool OnGeneration(xchSimulation& simulation, std::int32_t generation, std::string* error) override;
  evoBreedingSink* Breeding() override { return &_lineage; }

 private:
  Lineage _lineage;
};

// xch --phylogeny FILE: the header at the start, a row per id of the run,
// in the order of the ids, at its end.
class PhylogenyObserver : public RunObserver {
 public:
  bool OnStart(xchSimulation& simulation, std::string* error) override;
  bool OnGeneration(xchSimulation& simulation, std::int32_t generation, std::string* error) override;
  bool OnEnd(xchSimulation& simulation, std::string* error) override;
  evoBreedingSink* Breeding() override { return &_lineage; }

 private:
  Lineage _lineage;
  std::vector<Taxon> _taxa;  // by id - 1
  std::int32_t _finalGeneration = 0;
};
