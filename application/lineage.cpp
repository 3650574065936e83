// Gives the genomes of a run their ids and parents, and writes them as CSV, per trader and
// generation or per id. The populations report births to Born, which looks the parents up in the
// table the last Generation call made and stores an entry under the child's address. The next
// Generation call collects those entries in list order and makes them the new parent table. So the
// calls must alternate: one Generation, the births bred from it, then Generation again.
#define EVO_MODULE "LINEAGE"
#include "application/lineage.h"

#include "application/behaviour.h"
#include "application/csv.h"
#include "application/traderkind.h"
#include "application/traits.h"
#include "application/xchbot.h"
#include "foundation/evocore.h"

namespace {

// Walks the list by its own cursor, which First resets, so a caller must not be in the middle of a
// walk of the same list.
std::vector<xchTradeBot*> Bots(evoList& traders) {
  std::vector<xchTradeBot*> bots;
  bots.reserve(static_cast<std::size_t>(traders.Count()));
  traders.First();
  while (evoObject* t = traders.Next()) bots.push_back(static_cast<xchTradeBot*>(t));
  return bots;
}

std::vector<evoPType*> Individuals(const std::vector<xchTradeBot*>& bots) {
  return {bots.begin(), bots.end()};
}

// An id, or the empty field for none.
std::string IdField(std::int32_t id) { return id == 0 ? "" : std::to_string(id); }

}  // namespace

const std::vector<LineageEntry>& Lineage::Generation(const std::vector<evoPType*>& individuals) {
  const bool first = !_started;
  _started = true;
  _generation.clear();
  _generation.reserve(individuals.size());
  _parents.clear();
  for (evoPType* individual : individuals) {
    if (first) {
      LineageEntry entry;
      entry.id = ++_lastId;
      _generation.push_back(entry);
    } else {
      const auto born = _born.find(individual);
      EVO_ASSERT(born != _born.end());
      // The entry can be moved out, since _born is emptied below. An elite's entry holds its old
      // id, which is how the id carries on.
      _generation.push_back(std::move(born->second));
    }
    _parents[individual] = _generation.back().id;
  }
  // A later individual may get an address used before, so no entry may outlive its generation.
  _born.clear();
  return _generation;
}

void Lineage::Born(const evoBirth& birth) {
  LineageEntry entry;
  const auto parent1 = _parents.find(birth.parent1);
  EVO_ASSERT(parent1 != _parents.end());
  // No breeding record means a genome carried over whole: it keeps the parent's id, takes no new
  // number, and leaves both parent fields 0.
  if (birth.breeding == nullptr) {
    entry.id = parent1->second;
    entry.elite = true;
  } else {
    const auto parent2 = _parents.find(birth.parent2);
    EVO_ASSERT(parent2 != _parents.end());
    entry.id = ++_lastId;
    entry.parent1 = parent1->second;
    entry.parent2 = parent2->second;
    entry.bred = true;
    entry.breeding = *birth.breeding;
  }
  _born[birth.child] = std::move(entry);
}

std::string LineageHeader() {
  return "generation,trader,kind,id,parent1,parent2,elite,crossover_from,crossover_to,mutations\n";
}

std::string LineageRow(std::int32_t generation, const std::string& trader, const char* kind,
                       const LineageEntry& entry) {
  std::string row = std::to_string(generation) + ',' + trader + ',' + kind + ',' +
                    std::to_string(entry.id) + ',' + IdField(entry.parent1) + ',' +
                    IdField(entry.parent2) + ',' + (entry.elite ? '1' : '0') + ',';
  if (entry.bred) {
    row += std::to_string(entry.breeding.from) + ',' + std::to_string(entry.breeding.to) + ',';
    for (std::size_t i = 0; i < entry.breeding.mutations.size(); ++i) {
      if (i > 0) row += ';';
      row += std::to_string(entry.breeding.mutations[i]);
    }
  } else {
    row += ",,";
  }
  row += '\n';
  return row;
}

std::string PhylogenyHeader() {
  return "id,ancestor_list,origin_time,destruction_time,kind,family\n";
}

std::string PhylogenyRow(std::int32_t id, const Taxon& taxon, std::int32_t finalGeneration) {
  std::string ancestors = "[none]";
  if (taxon.parent1 != 0) {
    ancestors = "[";
    ancestors += std::to_string(taxon.parent1);
    ancestors += ',';
    ancestors += std::to_string(taxon.parent2);
    ancestors += ']';
    ancestors = CsvField(ancestors);
  }
  // With a last generation of 3 in a run of 5 this gives 4; with a last of 5 it gives none.
  const std::string destruction =
      taxon.last == finalGeneration ? "none" : std::to_string(taxon.last + 1);
  return std::to_string(id) + ',' + ancestors + ',' + std::to_string(taxon.origin) + ',' +
         destruction + ',' + taxon.kind + ',' + taxon.family + '\n';
}

bool LineageObserver::OnStart(xchSimulation&, std::string* error) {
  return WriteOut(LineageHeader(), error);
}

bool LineageObserver::OnGeneration(xchSimulation& simulation, std::int32_t generation,
                                   std::string* error) {
  const std::vector<xchTradeBot*> bots = Bots(simulation.TraderList());
  // entries refers to a vector inside _lineage that the next Generation call refills; it runs
  // parallel to bots, so one index serves both.
  const std::vector<LineageEntry>& entries = _lineage.Generation(Individuals(bots));
  std::string rows;
  for (std::size_t i = 0; i < bots.size(); ++i) {
    rows += LineageRow(generation, TraderName(bots[i]), KindName(KindOf(*bots[i])), entries[i]);
  }
  return WriteOut(rows, error);
}

bool PhylogenyObserver::OnStart(xchSimulation&, std::string* error) {
  return WriteOut(PhylogenyHeader(), error);
}

bool PhylogenyObserver::OnGeneration(xchSimulation& simulation, std::int32_t generation,
                                     std::string*) {
  const std::vector<xchTradeBot*> bots = Bots(simulation.TraderList());
  const std::vector<LineageEntry>& entries = _lineage.Generation(Individuals(bots));
  // The highest id never falls, so earlier taxa stay in place and the new ones start with origin
  // 0.
  _taxa.resize(static_cast<std::size_t>(_lineage.LastId()));
  for (std::size_t i = 0; i < bots.size(); ++i) {
    Taxon& taxon = _taxa[static_cast<std::size_t>(entries[i].id - 1)];
    // Generations count from 1, so origin 0 marks an id not met before. An elite comes back with
    // its origin set and only moves last forward.
    if (taxon.origin == 0) {
      taxon.parent1 = entries[i].parent1;
      taxon.parent2 = entries[i].parent2;
      taxon.origin = generation;
      taxon.kind = KindName(KindOf(*bots[i]));
      taxon.family = FamilyOf(TraitsOf(Minimal(BehaviourOf(MachineOf(*bots[i])))));
    }
    taxon.last = generation;
  }
  _finalGeneration = generation;
  return true;
}

// The rows wait until now because destruction_time depends on the final generation, known once the
// run is over.
bool PhylogenyObserver::OnEnd(xchSimulation& simulation, std::string* error) {
  // In chunks: a long run has millions of ids.
  constexpr std::size_t kChunk = std::size_t{1} << 20;
  std::string rows;
  for (std::size_t i = 0; i < _taxa.size(); ++i) {
    rows += PhylogenyRow(static_cast<std::int32_t>(i + 1), _taxa[i], _finalGeneration);
    if (rows.size() >= kChunk) {
      File().Write(rows);
      rows.clear();
    }
  }
  File().Write(rows);
  return RunObserver::OnEnd(simulation, error);
}
