/*
 * Checks the lineage by rebuilding genomes: a child's bits must follow from its parents' bits, the
 * crossover block and the mutations its entry names. Small hand-made populations test the
 * numbering, the choice of parents and the row formats directly. Then whole configured runs write
 * their lineage, phylogeny and traits files while a GenomeKeeper copies the real genomes.
 * CheckLineage compares the first and third of these with the genomes and returns a summary per
 * id, against which CheckPhylogeny reads the remaining file.
 */
#include "application/lineage.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/options.h"
#include "application/runobservers.h"
#include "application/xchbot.h"
#include "application/xchsim.h"
#include "foundation/random.h"

namespace {

namespace fs = std::filesystem;

using Genome = std::vector<int>;

// Copies the bits out one int each, so the result stays usable after breeding has replaced the
// individual.
Genome BitsOf(evoGType* gtype) {
  auto* g = static_cast<evoHapGType*>(gtype);
  Genome bits;
  for (std::int16_t b = 0; b < g->GetLength(); ++b) bits.push_back(g->GetBit(b));
  return bits;
}

// The genome a lineage entry implies: the second parent's, with the block
// [from, to) of the first parent's and the listed positions inverted.
Genome Rebuilt(const Genome& parent1, const Genome& parent2, std::int16_t from, std::int16_t to,
               const std::vector<std::int16_t>& mutations) {
  // Mutations come last because they invert whichever parent's bit landed there. With parents 1111
  // and 0000, block [1, 3) and mutation 2, the child goes from 0000 to 0110 and ends as 0100.
  Genome child = parent2;
  for (std::int16_t b = from; b < to; ++b) child[b] = parent1[b];
  for (std::int16_t b : mutations) child[b] ^= 1;
  return child;
}

// Hand-made populations: individuals on short genomes whose fitness the
// test sets.
struct Individual : evoPType {
  using evoPType::evoPType;
  void Look() override {}
  // Writes the base class's fitness directly, so a test decides the ranking instead of a
  // simulation.
  void SetFitness(double f) { _fitness = f; }
};

// Supplies the two factory methods evoPopulation needs: random genomes of a fixed length, and
// individuals built on them. Both return a bare new object, so ownership passes to the caller.
class TestPopulation : public evoPopulation {
 public:
  explicit TestPopulation(std::int16_t bits) : _bits(bits) {}
  evoGType* GenGType() override {
    auto* g = new evoHapGType;
    g->SetLength(_bits);
    g->Randomize();
    return g;
  }
  evoPType* GenPType(evoGType* gtype) override { return new Individual(gtype); }
  // Values go by current index. Sorting changes which individual an index means, so set them
  // before SortByFitness; fitness needs at least GetSize() values.
  void SetFitnesses(const std::vector<double>& fitness) {
    for (std::int16_t i = 0; i < GetSize(); ++i) static_cast<Individual*>(GetPType(i))->SetFitness(fitness[i]);
  }
  std::vector<evoPType*> Individuals() {
    std::vector<evoPType*> all;
    for (std::int16_t i = 0; i < GetSize(); ++i) all.push_back(GetPType(i));
    return all;
  }

 private:
  std::int16_t _bits;
};

// Two populations bred in turn, as a run breeds its kinds: the first
// generation numbered in order, the elite keeping its ids, the children
// numbered on in breeding order, population by population.
TEST(LineageTest, IdsFollowCreationThenBreedingOrderAndElitesKeepTheirs) {
  // A fixed seed makes the random genomes and the breeding draws the same on each run.
  SIRand(4);
  TestPopulation a(8), b(8);
  a.SetSize(3);
  a.SetElite(1);
  b.SetSize(2);
  b.SetElite(0);
  Lineage lineage;
  a.SetBreedingSink(&lineage);
  b.SetBreedingSink(&lineage);
  // Lists a before b, the order in which they breed below. Otherwise the expected ids would not
  // line up with the indexes.
  auto both = [&] {
    std::vector<evoPType*> all = a.Individuals();
    for (evoPType* p : b.Individuals()) all.push_back(p);
    return all;
  };
  // A copy, not a reference: the second Generation call refills the vector this one returns, and
  // first[0] is still needed for the row check further down.
  std::vector<LineageEntry> first = lineage.Generation(both());
  ASSERT_EQ(first.size(), 5u);
  for (std::int32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(first[i].id, i + 1);
    // Ids are never negative, so a sum of 0 means both parents are 0.
    EXPECT_EQ(first[i].parent1 + first[i].parent2, 0);
    EXPECT_FALSE(first[i].elite || first[i].bred);
  }
  a.SetFitnesses({1.0, 3.0, 2.0});  // the fittest, id 2, is the elite
  b.SetFitnesses({1.0, 1.0});
  a.SortByFitness();
  b.SortByFitness();
  a.Breed();
  b.Breed();
  const std::vector<LineageEntry> second = lineage.Generation(both());
  ASSERT_EQ(second.size(), 5u);
  EXPECT_EQ(second[0].id, 2);
  EXPECT_TRUE(second[0].elite);
  EXPECT_FALSE(second[0].bred);
  EXPECT_EQ(second[0].parent1 + second[0].parent2, 0);
  for (std::size_t i = 1; i < 5; ++i) {
    // The first generation used ids 1 to 5. Index 0 is a's elite, so the children at 1 to 4 get 6
    // to 9: two from a, then two from b.
    EXPECT_EQ(second[i].id, static_cast<std::int32_t>(5 + i)) << i;
    EXPECT_TRUE(second[i].bred);
    // Parents come from the child's own population: ids 1 to 3 for a's children at indexes 1 and
    // 2, ids 4 and 5 for b's.
    const std::set<std::int32_t> parents = i < 3 ? std::set<std::int32_t>{1, 2, 3} : std::set<std::int32_t>{4, 5};
    EXPECT_EQ(parents.count(second[i].parent1), 1u) << i;
    EXPECT_EQ(parents.count(second[i].parent2), 1u) << i;
  }
  // Five first genomes and four children; the elite took no new number.
  EXPECT_EQ(lineage.LastId(), 9);
  // The rows as the file writes them.
  EXPECT_EQ(LineageRow(1, "PureBuyer 1", "PureBuyer", first[0]), "1,PureBuyer 1,PureBuyer,1,,,0,,,\n");
  EXPECT_EQ(LineageRow(2, "PureBuyer 1", "PureBuyer", second[0]), "2,PureBuyer 1,PureBuyer,2,,,1,,,\n");
  LineageEntry child;
  child.id = 12;
  child.parent1 = 7;
  child.parent2 = 7;
  child.bred = true;
  // Filled in by hand, so the expected text does not hang on random draws.
  child.breeding = {0, 15, {1, 9, 15}};
  EXPECT_EQ(LineageRow(3, "BuyerSeller 2", "BuyerSeller", child), "3,BuyerSeller 2,BuyerSeller,12,7,7,0,0,15,1;9;15\n");
  // Without mutations the row still ends with the comma after crossover_to, which keeps the field
  // count at ten.
  child.breeding.mutations.clear();
  EXPECT_EQ(LineageRow(3, "BuyerSeller 2", "BuyerSeller", child), "3,BuyerSeller 2,BuyerSeller,12,7,7,0,0,15,\n");
}

// All fitnesses 0: every child has the last-ranked individual as both
// parents, and the lineage says so.
TEST(LineageTest, AParentChosenTwiceIsBothParents) {
  TestPopulation pop(8);
  pop.SetSize(3);
  pop.SetElite(0);
  Lineage lineage;
  pop.SetBreedingSink(&lineage);
  // Taken before the sort, because an individual's place here plus 1 is its id, while the sort
  // reorders the population.
  const std::vector<evoPType*> numbered = pop.Individuals();  // ids 1, 2, 3
  lineage.Generation(numbered);
  pop.SetFitnesses({0.0, 0.0, 0.0});
  pop.SortByFitness();
  // Index 2 is the last rank of three; finding that pointer in the unsorted list turns the rank
  // back into an id.
  const auto lastRanked = std::find(numbered.begin(), numbered.end(), pop.GetPType(2));
  const auto id = static_cast<std::int32_t>(lastRanked - numbered.begin() + 1);
  pop.Breed();
  for (const LineageEntry& entry : lineage.Generation(pop.Individuals())) {
    EXPECT_EQ(entry.parent1, id);
    EXPECT_EQ(entry.parent2, id);
  }
}

// Over many generations of small genomes: every child's genome is the one
// its entry implies from the genomes of its parents' ids, and the blocks
// reach both ends of the genome.
TEST(LineageTest, EntriesRebuildEveryChildsGenome) {
  constexpr std::int16_t kBits = 10;
  SIRand(21);
  TestPopulation pop(kBits);
  pop.SetSize(6);
  pop.SetElite(1);
  pop.SetMutationRate(0.1);
  Lineage lineage;
  pop.SetBreedingSink(&lineage);
  // Kept by id over the whole test, so a parent's genome can be looked up after the parent itself
  // is gone.
  std::map<std::int32_t, Genome> genomes;
  bool atStart = false, atEnd = false, twice = false;
  for (int g = 0; g < 300; ++g) {
    const std::vector<evoPType*> individuals = pop.Individuals();
    const std::vector<LineageEntry>& entries = lineage.Generation(individuals);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const LineageEntry& e = entries[i];
      const Genome held = BitsOf(individuals[i]->GetGType());
      if (e.bred) {
        // A repeated id would overwrite a stored genome and make later rebuilds compare with the
        // wrong parent, so the test stops here.
        ASSERT_EQ(genomes.count(e.id), 0u) << "id " << e.id << " given twice";
        EXPECT_EQ(held, Rebuilt(genomes.at(e.parent1), genomes.at(e.parent2), e.breeding.from,
                                e.breeding.to, e.breeding.mutations))
            << "id " << e.id;
        // The flags gather over 299 bred generations of five children, 1495 entries in all. They
        // show that the draws did reach the edge cases, which the rebuild check alone would not
        // tell.
        atStart |= e.breeding.from == 0;
        atEnd |= e.breeding.to == kBits - 1;
        twice |= e.parent1 == e.parent2;
        genomes[e.id] = held;
      } else if (e.elite) {
        EXPECT_EQ(held, genomes.at(e.id));
      } else {
        genomes[e.id] = held;
      }
    }
    // New values each round let the elite and the likely parents change from one generation to the
    // next.
    std::vector<double> fitness;
    for (int i = 0; i < 6; ++i) fitness.push_back(1.0 + (IRand() % 5));
    pop.SetFitnesses(fitness);
    pop.SortByFitness();
    pop.Breed();
  }
  EXPECT_TRUE(atStart);
  EXPECT_TRUE(atEnd);
  EXPECT_TRUE(twice);
}

TEST(LineageTest, PhylogenyRowsInTheStandardsForm) {
  EXPECT_EQ(PhylogenyHeader(), "id,ancestor_list,origin_time,destruction_time,kind,family\n");
  // Last seen in generation 3 of 5, so it is gone in 4. Parent 0 selects the [none] form.
  Taxon founder{0, 0, 1, 3, "PureBuyer", "c1010"};
  EXPECT_EQ(PhylogenyRow(4, founder, 5), "4,[none],1,4,PureBuyer,c1010\n");
  // One parent chosen twice is listed twice, and the comma puts the field in quotes. Its last
  // generation is the final one, hence none.
  Taxon child{4, 4, 2, 5, "PureSeller", "d--00"};
  EXPECT_EQ(PhylogenyRow(12, child, 5), "12,\"[4,4]\",2,none,PureSeller,d--00\n");
}

// --- Every golden case, run in this process with the lineage, phylogeny
// and traits files, beside an observer that keeps every trader's genome.

std::string Read(const fs::path& path) {
  // A file that cannot be opened reads as an empty string. The golden test relies on this to skip
  // folders without an expected.status.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  // getline drops the line end, and a newline at the end of the text adds no empty line, so the
  // size is the header plus the rows.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A CSV line's fields, quoted fields unquoted (RFC 4180).
std::vector<std::string> Fields(const std::string& line) {
  // Starts with one empty field and adds one per comma outside quotes, so a row ending in a comma
  // keeps its empty last field. The text "[4,4]",2 gives [4,4] and 2.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // The doubled quote must be tested before the single one, which would otherwise end the quoted
    // part. The extra step skips the second quote of the pair.
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      fields.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

std::vector<std::int16_t> Positions(const std::string& field) {
  std::vector<std::int16_t> positions;
  std::stringstream in(field);
  // An empty field gives no positions, as the first getline already fails; 1;9;15 gives three.
  for (std::string p; std::getline(in, p, ';');) positions.push_back(static_cast<std::int16_t>(std::stoi(p)));
  return positions;
}

// Every trader's genome, generation by generation, in list order.
class GenomeKeeper : public RunObserver {
 public:
  bool OnGeneration(xchSimulation& simulation, std::int32_t, std::string*) override {
    // The reference holds for the walk below, since generations itself does not grow until the
    // next call.
    std::vector<Genome>& generation = generations.emplace_back();
    evoList& traders = simulation.TraderList();
    traders.First();
    while (evoObject* t = traders.Next()) generation.push_back(BitsOf(static_cast<xchTradeBot*>(t)->GetGType()));
    return true;
  }
  std::vector<std::vector<Genome>> generations;
};

// Runs the configuration in the current directory as xch does, with the
// options' files and the keeper; the report is dropped.
void RunWith(const Options& options, GenomeKeeper* keeper) {
  // Declared outside the block below, so the observers outlive the simulation that reports to
  // them. The function returns void because ASSERT_TRUE needs that; the genomes come back through
  // keeper.
  RunObservers observers;
  std::string error;
  ASSERT_TRUE(observers.Open(options, &error)) << error;
  testing::internal::CaptureStdout();
  {
    // The block destroys the simulation before the capture ends, so output up to and including its
    // destruction is dropped.
    RunConfig config(options.config);
    xchSimulation simulation;
    simulation.Configure(config);
    ASSERT_TRUE(observers.OnStart(simulation, &error)) << error;
    simulation.Init();
    for (std::int32_t g = 0; g < simulation.GMax(); ++g) {
      // The first generation comes from Init and is not bred. Breeding at the start of a later
      // round means that none follows the last one: five generations breed four times.
      if (g > 0) simulation.EvolveGen();
      simulation.InitGen(static_cast<std::int16_t>(g));
      for (std::int32_t i = 0; i < simulation.IMax(); ++i) {
        simulation.MatchTraders();
        simulation.Trade(static_cast<std::int16_t>(i));
      }
      simulation.AssessFitness();
      simulation.Dump();
      ASSERT_TRUE(observers.OnGeneration(simulation, g + 1, &error)) << error;
      // Called right after the file observers and before the next EvolveGen, so the genomes kept
      // belong to the same traders, in the same order, as the rows just written.
      keeper->OnGeneration(simulation, g + 1, &error);
    }
    ASSERT_TRUE(observers.OnEnd(simulation, &error)) << error;
  }
  testing::internal::GetCapturedStdout();
}

// What the lineage file says of one id. A first of 0 means the id has not been met yet, and a
// parent1 of 0 means it has no parents.
struct Seen {
  std::int32_t first = 0, last = 0;  // generations
  std::int32_t parent1 = 0, parent2 = 0;
  std::string kind, family;
};

// The lineage of a run against its genomes and its traits file; returns
// what the lineage says of each id, for the phylogeny.
std::map<std::int32_t, Seen> CheckLineage(const std::vector<std::string>& lineage,
                                          const std::vector<std::string>& traits,
                                          const std::vector<std::vector<Genome>>& genomes) {
  // Walks the lineage and traits rows in step and looks up the genome held at the same generation
  // and place. New ids are recorded with their genome; an elite is compared with its recorded
  // genome, and a bred child with the one rebuilt from its parents.
  std::map<std::int32_t, Seen> ids;
  std::map<std::int32_t, Genome> genomeOf;
  EXPECT_EQ(lineage.at(0), "generation,trader,kind,id,parent1,parent2,elite,crossover_from,crossover_to,mutations");
  EXPECT_EQ(lineage.size(), traits.size());
  const std::size_t traders = genomes.empty() ? 0 : genomes[0].size();
  EXPECT_EQ(lineage.size(), 1 + genomes.size() * traders);
  std::set<std::int32_t> previous, current;  // the ids of the generation before, of this one
  std::int32_t lastId = 0;
  for (std::size_t row = 1; row < lineage.size(); ++row) {
    const std::vector<std::string> f = Fields(lineage[row]);
    const std::vector<std::string> t = Fields(traits[row]);
    SCOPED_TRACE(lineage[row]);
    EXPECT_EQ(f.size(), 10u);
    if (f.size() != 10) continue;
    const std::int32_t generation = std::stoi(f[0]);
    // Rows come in blocks of one generation. With 5 traders, row 7 is place 1 of generation 2: 6 %
    // 5 is 1, and 1 + 6 / 5 is 2.
    const std::size_t place = (row - 1) % traders;
    if (place == 0) {
      // The first row of a block closes the generation before, whose ids are the only ones allowed
      // as parents or elites.
      previous = current;
      current.clear();
    }
    EXPECT_EQ(generation, static_cast<std::int32_t>(1 + (row - 1) / traders));
    EXPECT_EQ(f[0] + ',' + f[1] + ',' + f[2], t[0] + ',' + t[1] + ',' + t[2]);
    const Genome& held = genomes.at(generation - 1).at(place);
    const std::int32_t id = std::stoi(f[3]);
    EXPECT_TRUE(current.insert(id).second) << "an id twice in one generation";
    // Creates a zero record for a new id. The reference stays valid while other ids are added, as
    // map elements do not move.
    Seen& seen = ids[id];
    const bool elite = f[6] == "1";
    EXPECT_TRUE(f[6] == "0" || elite);
    if (generation == 1 || !elite) {
      // A new genome: the next id, in list order, which is breeding order.
      EXPECT_EQ(id, ++lastId);
      EXPECT_EQ(seen.first, 0);
      // The family is taken only when the id first appears, because the phylogeny file gives the
      // family of the first generation.
      seen = {generation, generation, 0, 0, f[2], t[5]};
      genomeOf[id] = held;
    } else {
      EXPECT_EQ(previous.count(id), 1u) << "an elite not of the generation before";
      // Joining the five fields checks them at once: the result is empty only if parents, block
      // and mutations all are.
      EXPECT_EQ(f[4] + f[5] + f[7] + f[8] + f[9], "");
      EXPECT_EQ(held, genomeOf[id]);
      seen.last = generation;
      continue;
    }
    if (generation == 1) {
      EXPECT_EQ(f[4] + f[5] + f[7] + f[8] + f[9], "");
      continue;
    }
    const std::int32_t p1 = std::stoi(f[4]), p2 = std::stoi(f[5]);
    // The two counts are added separately, so the sum is 2 even when one individual is both
    // parents.
    EXPECT_EQ(previous.count(p1) + previous.count(p2), 2u) << "a parent not of the generation before";
    const auto from = static_cast<std::int16_t>(std::stoi(f[7]));
    const auto to = static_cast<std::int16_t>(std::stoi(f[8]));
    const std::vector<std::int16_t> mutations = Positions(f[9]);
    const auto bits = static_cast<std::int16_t>(held.size());
    EXPECT_LE(0, from);
    EXPECT_LT(from, to);
    // The block's end is exclusive and at most the last position, so the last bit comes from the
    // second parent before mutation.
    EXPECT_LE(to, bits - 1);
    // Sorted with no equal neighbours means strictly ascending. A position listed twice would be
    // inverted twice in Rebuilt and cancel out.
    EXPECT_TRUE(std::is_sorted(mutations.begin(), mutations.end()));
    EXPECT_TRUE(std::adjacent_find(mutations.begin(), mutations.end()) == mutations.end());
    for (std::int16_t m : mutations) {
      // Position 0 is expected never to mutate, so the lower bound is strict.
      EXPECT_GT(m, 0);
      EXPECT_LT(m, bits);
    }
    EXPECT_EQ(held, Rebuilt(genomeOf.at(p1), genomeOf.at(p2), from, to, mutations));
    seen.parent1 = p1;
    seen.parent2 = p2;
  }
  return ids;
}

// The phylogeny file read on its own and checked against the lineage.
void CheckPhylogeny(const std::vector<std::string>& phylogeny, const std::map<std::int32_t, Seen>& ids,
                    std::int32_t generations) {
  ASSERT_FALSE(phylogeny.empty());
  EXPECT_EQ(phylogeny[0], "id,ancestor_list,origin_time,destruction_time,kind,family");
  // The sizes must match before the walk, because the map iterator advances once per row and would
  // otherwise run past the end.
  ASSERT_EQ(phylogeny.size(), 1 + ids.size());
  // The map runs in ascending id order, the order in which the file's rows are expected.
  auto it = ids.begin();
  for (std::size_t row = 1; row < phylogeny.size(); ++row, ++it) {
    SCOPED_TRACE(phylogeny[row]);
    const std::vector<std::string> f = Fields(phylogeny[row]);
    ASSERT_EQ(f.size(), 6u);
    const Seen& seen = it->second;
    EXPECT_EQ(f[0], std::to_string(it->first));
    const std::string ancestors = seen.parent1 == 0 ? "[none]"
                                                    : "[" + std::to_string(seen.parent1) + "," +
                                                          std::to_string(seen.parent2) + "]";
    EXPECT_EQ(f[1], ancestors);
    EXPECT_EQ(f[2], std::to_string(seen.first));
    // generations is also the number of the final generation, as they count from 1.
    EXPECT_EQ(f[3], seen.last == generations ? "none" : std::to_string(seen.last + 1));
    EXPECT_EQ(f[4], seen.kind);
    EXPECT_EQ(f[5], seen.family);
  }
}

class LineageRunTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the unique name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char dir[] = "/tmp/lineage_testXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    directory = dir;
    // Changes the directory of the whole process. The bare file names used below, for the
    // configuration and the three outputs, then all fall in the temporary directory.
    ASSERT_EQ(chdir(directory.c_str()), 0);
  }
  void TearDown() override { fs::remove_all(directory); }
  fs::path directory;
};

TEST_F(LineageRunTest, EveryGoldenCasesLineageRebuildsItsGenomes) {
  int cases = 0;
  for (const auto& entry : fs::directory_iterator(GOLDEN_DIR)) {
    const fs::path caseDir = entry.path();
    // A run that fails a check ends the process; the options tests cover it.
    if (!entry.is_directory() || Read(caseDir / "expected.status") != "0\n") continue;
    SCOPED_TRACE(caseDir.filename().string());
    ++cases;
    // The previous case's configuration must go first, or a case without its own would run with
    // it.
    fs::remove(directory / "xch.ini");
    if (fs::exists(caseDir / "xch.ini")) fs::copy_file(caseDir / "xch.ini", directory / "xch.ini");
    Options options;
    options.lineage = "l.csv";
    options.phylogeny = "p.csv";
    options.traits = "t.csv";
    GenomeKeeper keeper;
    RunWith(options, &keeper);
    const std::map<std::int32_t, Seen> ids =
        CheckLineage(Lines(Read("l.csv")), Lines(Read("t.csv")), keeper.generations);
    // The keeper adds one entry per generation, so its size is the final generation's number.
    CheckPhylogeny(Lines(Read("p.csv")), ids, static_cast<std::int32_t>(keeper.generations.size()));
  }
  // Guards against a wrong or nearly empty golden directory, where the loop would pass with little
  // or nothing checked.
  EXPECT_GE(cases, 10);
}

}  // namespace
