// Turns the TOML text of a study into a Study and works out how many points and runs that study
// asks for. toml++ parses the text into a tree, which StudyReader walks in file order, writing
// straight into the caller's Study and stopping at the first error. Errors travel up the calls as
// strings: an empty one means success, and a message names the file and, where one entry is to
// blame, its line. Checks within one table end that table's reader, while those across tables wait
// until the whole file is read. ParseStudy resets the Study on failure, so the readers may leave
// it half filled.
#define EVO_MODULE "STUDY"
#include "sweep/study/study.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

#include <toml++/toml.h>

#include "application/config.h"
#include "application/csv.h"
#include "application/inifile.h"
#include "foundation/evocore.h"
#include "sweep/io/files.h"

namespace {

// Serves the spelling hints of TableSuggestion alone. StudyReader::Read dispatches on the same
// names in its own chain of comparisons, so a new table has to be added in both places.
const std::vector<std::string> kTables = {"base", "grid", "sample", "search", "seeds", "record", "outcomes"};

// The keys of [outcomes]: a threshold of the classes each.
struct OutcomeKey {
  const char* name;
  // A pointer to member, so that ReadOutcomes can store any threshold through one statement
  // instead of a branch per name.
  double OutcomeThresholds::*value;
};
const OutcomeKey kOutcomeKeys[] = {{"isolated", &OutcomeThresholds::isolated},
                                   {"cooperative", &OutcomeThresholds::cooperative},
                                   {"defecting", &OutcomeThresholds::defecting},
                                   {"exploitative", &OutcomeThresholds::exploitative}};

// Returns a copy. Callers that bind it to a const reference keep the temporary alive to the end of
// that reference's scope.
std::string Name(const toml::key& key) { return std::string(key.str()); }

// Where an error was found, to prefix its message.
class Place {
 public:
  explicit Place(const std::string& name) : _name(name) {}
  // Gives the form name:line: what, for example study.toml:12: points = 1: expects at least 2. The
  // line is that of the start of the node or key passed in.
  std::string At(const toml::source_region& where, const std::string& what) const {
    return _name + ":" + std::to_string(where.begin.line) + ": " + what;
  }
  // For errors that belong to no single line, such as a missing table or two tables that exclude
  // each other.
  std::string Whole(const std::string& what) const { return _name + ": " + what; }

 private:
  // A reference, not a copy: the string given to the constructor must outlive the Place.
  // ParseStudy's name parameter does, since the reader is gone before ParseStudy returns.
  const std::string& _name;
};

// The entries of a table in the order they stand in the file (toml++ keeps
// them sorted by name).
std::vector<std::pair<const toml::key*, const toml::node*>> InFileOrder(const toml::table& table) {
  std::vector<std::pair<const toml::key*, const toml::node*>> entries;
  for (auto&& [key, node] : table) entries.emplace_back(&key, &node);
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    const toml::source_position& x = a.first->source().begin;
    const toml::source_position& y = b.first->source().begin;
    // The column decides between entries on one line, as in the inline table { first = 1, count =
    // 5 }.
    return x.line != y.line ? x.line < y.line : x.column < y.column;
  });
  return entries;
}

// The article is part of the text because callers append it to "expects ..., not ".
std::string TypeName(const toml::node& node) {
  switch (node.type()) {
    case toml::node_type::string: return "a string";
    case toml::node_type::boolean: return "a boolean";
    case toml::node_type::array: return "a list";
    case toml::node_type::table: return "a table";
    case toml::node_type::floating_point: return "a real";
    case toml::node_type::integer: return "an integer";
    default: return "a date or time";
  }
}

// The leading space lets callers append the result unconditionally: with no close name it is empty
// and the message ends as it was.
std::string Suggestion(const std::string& closest) {
  return closest.empty() ? "" : " (did you mean " + closest + "?)";
}

std::string TableSuggestion(const std::string& name) {
  const std::string closest = ClosestName(name, kTables);
  return closest.empty() ? "" : " (did you mean [" + closest + "]?)";
}

// The text xch.ini gets for value as key's value, or "" with *error set.
std::string ValueText(const ConfigKey& key, const toml::node& value, std::string* error) {
  std::string text;
  if (const auto* integer = value.as_integer()) {
    const std::int64_t n = integer->get();
    // An integer written for a real key is rounded to a 32-bit real and formatted like one, so 2
    // and 2.0 in a file come out as the same text.
    text = key.type == KeyType::kInteger ? std::to_string(n)
                                         : FormatReal(ToFloat(static_cast<double>(n)));
  } else if (const auto* real = value.as_floating_point(); real && key.type == KeyType::kReal) {
    const double x = real->get();
    const float f = ToFloat(x);
    // Tests the rounded value, not the one in the file: 1e39 is an ordinary double but lies past
    // the largest 32-bit real, about 3.4e38. TOML's inf and nan end here too.
    if (!std::isfinite(f)) {
      // to_chars writes no terminator, so it gets one byte less than the buffer for the '\0' put
      // at its end pointer. The double x is shown, since f no longer holds the value the user
      // wrote.
      char shown[32];
      *std::to_chars(shown, shown + sizeof shown - 1, x).ptr = '\0';
      *error = std::string(key.name) + " = " + shown + " is beyond the range of a 32-bit real";
      return "";
    }
    text = FormatReal(f);
  } else {
    *error = std::string(key.name) +
             (key.type == KeyType::kInteger ? " expects an integer" : " expects a number") +
             ", not " + TypeName(value);
    return "";
  }
  if (std::string why = CheckValueText(key, text); !why.empty()) {
    *error = std::string(key.name) + " = " + text + ": " + why;
    return "";
  }
  return text;
}

// The key's entry in the key table, or null with *error set.
const ConfigKey* KnownKey(const std::string& name, const std::string& table, std::string* error) {
  const ConfigKey* key = FindConfigKey(name);
  if (key == nullptr) {
    *error = "unknown key " + name + " in [" + table + "]" + Suggestion(ClosestKey(name));
  } else if (name == "RandomSeed") {
    *error = "RandomSeed stands in [seeds], not in [" + table + "]";
    key = nullptr;
  }
  return key;
}

// Whether the two value texts give the key the same value.
bool SameValue(const ConfigKey& key, const std::string& a, const std::string& b) {
  if (key.type == KeyType::kInteger) return a == b;
  return ToFloat(ParseInitFloat(a.c_str())) == ToFloat(ParseInitFloat(b.c_str()));
}

// Reads one parsed file into one Study. It keeps state between tables, such as which keys were
// seen and where, so an instance serves for a single call of Read.
class StudyReader {
 public:
  StudyReader(const std::string& name, Study* study) : _at(name), _study(study) {}

  // Two stages. The loop hands each table to its reader in file order; the checks after it compare
  // tables and may rely on what the readers stored. Their order matters: the recording defaults
  // come first, then the [record] settings, then the files the measures need. Returns "" on
  // success.
  std::string Read(const toml::table& root) {
    for (const auto& [key, node] : InFileOrder(root)) {
      const std::string& name = Name(*key);
      const toml::table* table = node->as_table();
      std::string error;
      if (table != nullptr && name == "base") {
        error = ReadBase(*table);
      } else if (table != nullptr && name == "grid") {
        error = ReadGrid(*table);
      } else if (table != nullptr && name == "sample") {
        error = ReadSample(*key, *table);
      } else if (table != nullptr && name == "search") {
        error = ReadSearch(*key, *table);
      } else if (table != nullptr && name == "seeds") {
        error = ReadSeeds(*table);
      } else if (table != nullptr && name == "record") {
        error = ReadRecord(*table);
      } else if (table != nullptr && name == "outcomes") {
        error = ReadOutcomes(*table);
      } else if (table != nullptr) {
        error = _at.At(key->source(),
                       "unknown table [" + name + "]" + TableSuggestion(name));
      } else {
        // Reached by entries that are not tables, including a known name given a plain value, as
        // in grid = 3, because the branches above also ask for a table.
        error = _at.At(key->source(), "key " + name + " stands outside [base], [grid] and [seeds]");
      }
      if (!error.empty()) return error;
      // Lines count from 1, so 0 in _gridLine goes on meaning that there is no [grid]. An empty
      // [grid] sets it as well and so still clashes with [sample] or [search].
      if (name == "grid") _gridLine = key->source().begin.line;
    }
    if (_study->sampled && _gridLine > 0) {
      return _at.Whole("the study has both [grid] (line " + std::to_string(_gridLine) +
                       ") and [sample]: a study varies its keys over one or the other");
    }
    if (_study->searched && (_study->sampled || _gridLine > 0)) {
      return _at.Whole(std::string("the study has both [search] and ") +
                       (_study->sampled ? "[sample]" : "[grid]") +
                       ": a search varies its keys over [search.ranges]");
    }
    // Catches a file without [seeds]. A [seeds] table that is there but empty is already refused
    // by ReadSeeds.
    if (!_seedsGiven) {
      return _at.Whole("no [seeds] table: give RandomSeed = { first = 1, count = N } or a list");
    }
    // The defaults depend on the kind of study, known only once it is read.
    _study->recording = Recording(_study->sampled || _study->searched);
    for (const auto& [key, given] : _recorded) _study->recording.Set(key, given.first);
    if (std::string error = RecordMeasured(); !error.empty()) return error;
    if (_study->searched && _study->replication.on) {
      return _at.Whole("a search replicates its points by replications in [search]: give "
                       "RandomSeed = { first = F, count = N } or a list");
    }
    // Replications are taken from the seed list, so three seeds with replications = 5 are refused
    // here. A longer list is accepted.
    if (_study->searched && _study->seeds.size() < static_cast<std::size_t>(_study->search.replications)) {
      return _at.Whole("[seeds] gives " + std::to_string(_study->seeds.size()) +
                       " seeds, fewer than the search's replications = " +
                       std::to_string(_study->search.replications));
    }
    // For a search or a replication to a precision this is an upper bound, not the count that will
    // be run, hence the two wordings. The seeds must be complete by now, since MostRuns multiplies
    // by their number.
    if (_study->MostRuns() > kMaxRuns) {
      return _at.Whole(std::string("the study ") + (_study->InRounds() ? "may take up to " : "has ") +
                       std::to_string(_study->MostRuns()) + " runs, more than " + std::to_string(kMaxRuns));
    }
    return "";
  }

 private:
  // A key of [base], [grid] or [sample.ranges] given in another one too.
  // A search or replication reads each run's measure from one data file:
  // the file is recorded even where the study's kind would leave it out,
  // unless [record] itself says it is not.
  std::string RecordMeasured() {
    // Gathers pointers into the Study's own objectives, targets and replication. They hold as long
    // as those lists do not change, which they do not in this method.
    std::vector<const MeasureOf*> measured;
    for (const Objective& objective : _study->search.objectives) measured.push_back(&objective.of);
    for (const Target& target : _study->search.targets) measured.push_back(&target.of);
    if (_study->replication.on) measured.push_back(&_study->replication.of);
    for (const MeasureOf* of : measured) {
      // Maps the measure to the [record] key of the data file that holds it. Nothing needs doing
      // where that file is already recorded.
      const char* key = RecordKeyOfMeasure(of->measure);
      // An unknown measure is refused where the measures are checked.
      if (key == nullptr || _study->recording.Has(key)) continue;
      // A key that is in _recorded but still not recorded was set to false by the user, since a
      // true was applied before this call. That is a contradiction to report, not a default to
      // override, and the error points at the false.
      for (const auto& [given, value] : _recorded) {
        if (given == key) {
          return _at.At(value.second, std::string(key) + " = false in [record] leaves out " +
                 DataFileName(key) + ", which the measure " + of->measure + " (line " +
                 std::to_string(of->line) + ") is read from: set " + key + " = true");
        }
      }
      _study->recording.Set(key, true);
    }
    return "";
  }

  // The first table to name a key claims it in _lines. emplace leaves an existing entry alone, so
  // on a clash the iterator gives the earlier place for the message. Within one table TOML itself
  // forbids repeats, so a clash is between two tables.
  std::string Conflict(const toml::key& key, const std::string& table) {
    const auto [it, fresh] = _lines.emplace(Name(key), std::make_pair(key.source().begin.line, table));
    if (fresh) return "";
    return _at.At(key.source(), Name(key) + " stands in [" + table + "] and, on line " +
                                    std::to_string(it->second.first) + ", in [" +
                                    it->second.second + "]");
  }

  // The entry's key, known and in no other table of keys, or an error.
  std::string TableKey(const toml::key& key, const std::string& table, const ConfigKey** known) {
    std::string error;
    *known = KnownKey(Name(key), table, &error);
    if (*known == nullptr) return _at.At(key.source(), error);
    return Conflict(key, table);
  }

  std::string ReadBase(const toml::table& table) {
    for (const auto& [key, node] : InFileOrder(table)) {
      const ConfigKey* known = nullptr;
      std::string error = TableKey(*key, "base", &known);
      if (!error.empty()) return error;
      std::string text = ValueText(*known, *node, &error);
      if (!error.empty()) return _at.At(node->source(), error);
      // Stored as a pair of name and text in file order. The text is the checked form from
      // ValueText, not what the user typed.
      _study->base.emplace_back(Name(*key), text);
    }
    return "";
  }

  std::string ReadGrid(const toml::table& table) {
    for (const auto& [key, node] : InFileOrder(table)) {
      const ConfigKey* known = nullptr;
      std::string error = TableKey(*key, "grid", &known);
      if (!error.empty()) return error;
      const toml::array* list = node->as_array();
      if (list == nullptr) {
        return _at.At(node->source(), Name(*key) + " in [grid] expects a list of values, not " +
                                          TypeName(*node));
      }
      // A key without values would multiply the number of grid points by zero and leave nothing to
      // run.
      if (list->empty()) return _at.At(node->source(), Name(*key) + " has an empty list");
      GridKey grid{Name(*key), {}};
      for (const toml::node& element : *list) {
        std::string text = ValueText(*known, element, &error);
        if (!error.empty()) return _at.At(element.source(), error);
        // Compares with every value accepted so far for this key. A repeated value would give two
        // grid points with the same settings.
        for (const std::string& earlier : grid.values) {
          if (SameValue(*known, earlier, text)) {
            return _at.At(element.source(), Name(*key) + " lists the value " + text + " twice");
          }
        }
        grid.values.push_back(text);
      }
      _study->grid.push_back(std::move(grid));
    }
    return "";
  }

  std::string ReadSeeds(const toml::table& table) {
    for (const auto& [key, node] : InFileOrder(table)) {
      if (Name(*key) != "RandomSeed") {
        return _at.At(key->source(), "unknown key " + Name(*key) +
                                         " in [seeds]: only RandomSeed stands there" +
                                         Suggestion(ClosestName(Name(*key), {"RandomSeed"})));
      }
      std::string error;
      if (const toml::array* list = node->as_array()) {
        error = SeedList(*list);
      } else if (const toml::table* range = node->as_table()) {
        error = SeedRange(*range);
      } else {
        error = _at.At(node->source(), "RandomSeed expects { first = F, count = N } or a list, not " +
                                           TypeName(*node));
      }
      if (!error.empty()) return error;
      // TOML allows RandomSeed once in the table, so the seeds are filled by one form alone: a
      // list, a plain range or a replication range.
      _seedsGiven = true;
    }
    if (!_seedsGiven) return _at.Whole("[seeds] has no RandomSeed");
    return "";
  }

  std::string ReadRecord(const toml::table& table) {
    for (const auto& [key, node] : InFileOrder(table)) {
      // The allowed names come from kRunDataFiles, so a data file added there is accepted here
      // without a change.
      const std::string& name = Name(*key);
      const RunDataFile* file = FindRunDataFile(name);
      if (file == nullptr) {
        std::vector<std::string> names;
        for (const RunDataFile& known : kRunDataFiles) names.push_back(known.key);
        return _at.At(key->source(), "unknown key " + name + " in [record]" +
                                         Suggestion(ClosestName(name, names)));
      }
      const auto* flag = node->as_boolean();
      if (flag == nullptr) {
        return _at.At(node->source(), name + " in [record] expects true or false, not " +
                                          TypeName(*node));
      }
      // Compares addresses: file points into kRunDataFiles, and its first entry is the metrics.
      // The check depends on that entry staying first.
      if (file == kRunDataFiles && !flag->get()) {
        return _at.At(node->source(), "metrics in [record] cannot be false: every run records its metrics");
      }
      // Kept for later rather than applied: Read must first know the kind of study, and
      // RecordMeasured needs the position of a false for its message.
      _recorded.emplace_back(file->key, std::make_pair(flag->get(), node->source()));
    }
    return "";
  }

  std::string ReadOutcomes(const toml::table& table) {
    for (const auto& [key, node] : InFileOrder(table)) {
      const std::string& name = Name(*key);
      const OutcomeKey* known = nullptr;
      std::vector<std::string> names;
      // One pass both looks for the name and collects the valid names for the hint, so the list
      // offered cannot drift from kOutcomeKeys.
      for (const OutcomeKey& candidate : kOutcomeKeys) {
        names.push_back(candidate.name);
        if (name == candidate.name) known = &candidate;
      }
      if (known == nullptr) {
        return _at.At(key->source(), "unknown key " + name + " in [outcomes]" +
                                         Suggestion(ClosestName(name, names)));
      }
      // Converts an integer too, so a threshold may be written 0 or 1 without a decimal point.
      const std::optional<double> value = node->value<double>();
      if (!node->is_number() || !value) {
        return _at.At(node->source(), name + " in [outcomes] expects a number from 0 to 1, not " +
                                          TypeName(*node));
      }
      // Written as a negated range so that nan, for which both comparisons are false, is refused
      // as well.
      if (!(*value >= 0.0 && *value <= 1.0)) {
        return _at.At(node->source(), name + " in [outcomes] must lie in [0, 1], not " +
                                          FormatDouble(*value));
      }
      // The arrow binds tighter than the member pointer operator, so this reads
      // outcomes.*(known->value). Thresholds the file leaves out keep their defaults.
      _study->outcomes.*known->value = *value;
    }
    return "";
  }

  // A seed as a 16-bit integer, or an error.
  std::string Seed(const toml::node& node, const std::string& what, std::int64_t* seed) {
    const auto* integer = node.as_integer();
    if (integer == nullptr) {
      return _at.At(node.source(), what + " expects an integer, not " + TypeName(node));
    }
    *seed = integer->get();
    // The bounds are those of int16_t, and callers rely on them: they narrow the seed with a cast
    // after this has passed.
    if (*seed < INT16_MIN || *seed > INT16_MAX) {
      return _at.At(node.source(), what + " = " + std::to_string(*seed) +
                                       ": expects an integer from -32768 to 32767");
    }
    return "";
  }

  std::string SeedList(const toml::array& list) {
    if (list.empty()) return _at.At(list.source(), "RandomSeed has an empty list");
    // Holds the seeds as 64-bit integers, as Seed returns them. A repeated seed would repeat the
    // same run and count it as a further one.
    std::set<std::int64_t> seen;
    for (const toml::node& element : list) {
      std::int64_t seed = 0;
      if (std::string error = Seed(element, "RandomSeed", &seed); !error.empty()) return error;
      if (!seen.insert(seed).second) {
        return _at.At(element.source(),
                      "RandomSeed lists the seed " + std::to_string(seed) + " twice");
      }
      _study->seeds.push_back(static_cast<std::int16_t>(seed));
    }
    return "";
  }

  std::string SeedRange(const toml::table& range) {
    // Any of these keys marks the replication form, which then checks its own set. The key first
    // is not in the list because both forms have it, so { first = 1 } alone is treated as a plain
    // range that lacks count.
    for (const char* key : {"min", "max", "step", "measure", "half_width"}) {
      if (range.contains(key)) return ReplicationSeeds(range);
    }
    std::int64_t first = 0, count = 0;
    bool hasFirst = false, hasCount = false;
    for (const auto& [key, node] : InFileOrder(range)) {
      const std::string& name = Name(*key);
      std::string error;
      if (name == "first") {
        error = Seed(*node, "RandomSeed first", &first);
        hasFirst = true;
      } else if (name == "count") {
        const auto* integer = node->as_integer();
        if (integer == nullptr) {
          error = _at.At(node->source(), "RandomSeed count expects an integer, not " + TypeName(*node));
        } else if (count = integer->get(); count < 1) {
          error = _at.At(node->source(), "RandomSeed count = " + std::to_string(count) +
                                             ": expects at least 1");
        }
        hasCount = true;
      } else {
        error = _at.At(key->source(), "unknown key " + name + " in RandomSeed" +
                                          Suggestion(ClosestName(name, {"first", "count"})));
      }
      if (!error.empty()) return error;
    }
    if (!hasFirst || !hasCount) {
      return _at.At(range.source(), std::string("RandomSeed lacks ") +
                                        (hasFirst ? "count" : "first") +
                                        ": give { first = F, count = N }");
    }
    // Not first + count - 1: a count near the 64-bit limit would overflow.
    if (count - 1 > INT16_MAX - first) {
      return _at.At(range.source(), "RandomSeed runs past 32767: first = " + std::to_string(first) +
                                        ", count = " + std::to_string(count));
    }
    for (std::int64_t seed = first; seed < first + count; ++seed) {
      _study->seeds.push_back(static_cast<std::int16_t>(seed));
    }
    return "";
  }

  // RandomSeed = { first, min, max, step, measure, kind, generation,
  // half_width }: seeds holds first ... first + max - 1.
  std::string ReplicationSeeds(const toml::table& range) {
    Replication& r = _study->replication;
    r.on = true;
    std::int64_t first = 0, min = 0, max = 0, step = 0;
    const std::vector<std::string> keys = {"first", "min", "max", "step", "measure", "kind",
                                           "generation", "half_width"};
    std::set<std::string> given;
    for (const auto& [key, node] : InFileOrder(range)) {
      const std::string& name = Name(*key);
      std::string error;
      if (name == "first") {
        error = Seed(*node, "RandomSeed first", &first);
      } else if (name == "min" || name == "max" || name == "step") {
        // One branch for three bounded integers: the reference picks the variable to fill. Only
        // min must be at least 2; max needs no such rule because it may not lie below min.
        std::int64_t& n = name == "min" ? min : name == "max" ? max : step;
        error = WholeNumber(*node, "RandomSeed " + name, &n);
        const std::int64_t least = name == "min" ? 2 : 1;
        if (error.empty() && (n < least || n > 32768)) {
          error = _at.At(node->source(), "RandomSeed " + name + " = " + std::to_string(n) +
                                             ": expects an integer from " + std::to_string(least) +
                                             " to 32768");
        }
      } else if (name == "half_width") {
        error = PositiveReal(*node, "RandomSeed half_width", &r.halfWidth);
      } else if (name == "measure" || name == "kind" || name == "generation") {
        error = MeasurePart(name, *node, "RandomSeed", &r.of);
      } else {
        error = _at.At(key->source(), "unknown key " + name + " in RandomSeed" +
                                          Suggestion(ClosestName(name, keys)));
      }
      if (!error.empty()) return error;
      given.insert(name);
    }
    // kind is not needed and is therefore absent here; without it the default of MeasureOf stands.
    for (const char* needed : {"first", "min", "max", "step", "measure", "generation", "half_width"}) {
      if (given.count(needed) == 0) {
        return _at.At(range.source(), std::string("RandomSeed lacks ") + needed +
                                          ": replication to a precision needs first, min, max, step, "
                                          "measure, generation and half_width");
      }
    }
    if (max < min) {
      return _at.At(range.source(), "RandomSeed max = " + std::to_string(max) + " is below min = " +
                                        std::to_string(min));
    }
    // Both terms were bounded above, so the sum is small. With first = 32000, max = 768 ends
    // exactly at 32767 and passes, while 769 is refused.
    if (first + max - 1 > INT16_MAX) {
      return _at.At(range.source(), "RandomSeed runs past 32767: first = " + std::to_string(first) +
                                        ", max = " + std::to_string(max));
    }
    r.min = static_cast<int>(min);
    r.max = static_cast<int>(max);
    r.step = static_cast<int>(step);
    // Replaces the line that MeasurePart took from the measure by the one where the whole
    // RandomSeed table begins.
    r.of.line = range.source().begin.line;
    for (std::int64_t seed = first; seed < first + max; ++seed) {
      _study->seeds.push_back(static_cast<std::int16_t>(seed));
    }
    return "";
  }

  // measure, kind or generation of a measure named in table what.
  std::string MeasurePart(const std::string& name, const toml::node& node, const std::string& what,
                          MeasureOf* of) {
    static const std::vector<std::string> kinds = {"all", "PureBuyer", "PureSeller", "BuyerSeller"};
    if (name == "generation") {
      std::int64_t n = 0;
      std::string error = WholeNumber(node, what + " generation", &n);
      if (error.empty() && (n < 1 || n > 32767)) {
        error = _at.At(node.source(), what + " generation = " + std::to_string(n) +
                                          ": expects a generation from 1 to 32767");
      }
      // An out-of-range number may be narrowed here too, but the error returned with it stops the
      // reading and the Study is reset.
      of->generation = static_cast<int>(n);
      return error;
    }
    const auto* text = node.as_string();
    if (text == nullptr) {
      return _at.At(node.source(), what + " " + name + " expects a string, not " + TypeName(node));
    }
    if (name == "measure") {
      of->measure = text->get();
      // The line is kept with the measure so that a later message, such as the one of
      // RecordMeasured, can point to it after the tree has been left behind.
      of->line = node.source().begin.line;
      if (of->measure.empty()) return _at.At(node.source(), what + " measure is empty");
      return "";
    }
    of->kind = text->get();
    // The spelling and capitals must match exactly; a near miss only gets a hint.
    if (std::find(kinds.begin(), kinds.end(), of->kind) == kinds.end()) {
      return _at.At(node.source(), what + " kind = \"" + of->kind +
                                       "\": expects all, PureBuyer, PureSeller or BuyerSeller" +
                                       Suggestion(ClosestName(of->kind, kinds)));
    }
    return "";
  }

  std::string PositiveReal(const toml::node& node, const std::string& what, double* value) {
    if (const auto* real = node.as_floating_point()) {
      *value = real->get();
    } else if (const auto* integer = node.as_integer()) {
      *value = static_cast<double>(integer->get());
    } else {
      return _at.At(node.source(), what + " expects a number, not " + TypeName(node));
    }
    // The negated test refuses nan together with zero and negative numbers, and isfinite refuses
    // inf.
    if (!(*value > 0) || !std::isfinite(*value)) {
      return _at.At(node.source(), what + " = " + FormatReal(static_cast<float>(*value)) +
                                       ": expects a number above 0");
    }
    return "";
  }

  // Like PositiveReal but with either sign and zero allowed, for a target value that may lie
  // anywhere.
  std::string AnyReal(const toml::node& node, const std::string& what, double* value) {
    if (const auto* real = node.as_floating_point()) {
      *value = real->get();
    } else if (const auto* integer = node.as_integer()) {
      *value = static_cast<double>(integer->get());
    } else {
      return _at.At(node.source(), what + " expects a number, not " + TypeName(node));
    }
    if (!std::isfinite(*value)) return _at.At(node.source(), what + " expects a finite number");
    return "";
  }

  // A share from 0 to 1; open at either end unless allowed.
  std::string Share(const toml::node& node, const std::string& what, bool zero, bool one,
                    double* value) {
    if (std::string error = AnyReal(node, what, value); !error.empty()) return error;
    if (*value < 0 || *value > 1 || (!zero && *value == 0) || (!one && *value == 1)) {
      return _at.At(node.source(), what + " = " + FormatReal(static_cast<float>(*value)) +
                                       ": expects a share " + (zero ? "from 0" : "above 0") +
                                       (one ? " to 1" : " below 1"));
    }
    return "";
  }

  // [search]: its keys in any order, then the checks that need them all.
  std::string ReadSearch(const toml::key& where, const toml::table& table) {
    Search& search = _study->search;
    // Set before anything is checked, so an incomplete [search] is never taken for another kind of
    // study.
    _study->searched = true;
    static const std::vector<std::string> keys = {
        "method", "seed", "evaluations", "population", "replications", "reevaluate",
        "accept", "stop", "ranges", "objectives", "targets"};
    // Node by name for the keys that were read. It answers whether a key was given, as opposed to
    // left at its default, and where to point an error about it.
    std::map<std::string, const toml::node*> given;
    for (const auto& [key, node] : InFileOrder(table)) {
      const std::string& name = Name(*key);
      std::string error;
      std::int64_t n = 0;
      if (name == "method") {
        error = SearchMethodOf(*node);
      } else if (name == "seed") {
        error = WholeNumber(*node, "seed", &n);
        // The conversion works modulo 2^64, so negative seeds are accepted and different seeds in
        // the file stay different.
        search.seed = static_cast<std::uint64_t>(n);
      } else if (name == "evaluations" || name == "population" || name == "replications") {
        error = WholeNumber(*node, name, &n);
        // A population of 1 is refused for either method; nsga2 adds its stricter rule after the
        // loop, once the method is known.
        const std::int64_t least = name == "population" ? 2 : 1;
        if (error.empty() && (n < least || n > kMaxRuns)) {
          error = _at.At(node->source(), name + " = " + std::to_string(n) + ": expects an integer from " +
                                             std::to_string(least) + " to " + std::to_string(kMaxRuns));
        }
        if (name == "evaluations") search.evaluations = n;
        if (name == "population") search.population = static_cast<int>(n);
        if (name == "replications") search.replications = static_cast<int>(n);
      } else if (name == "reevaluate") {
        error = Share(*node, name, true, true, &search.reevaluate);
      } else if (name == "accept" || name == "stop") {
        error = Share(*node, name, false, false, name == "accept" ? &search.accept : &search.stop);
      } else if (const toml::table* ranges = node->as_table(); ranges && name == "ranges") {
        error = ReadRanges(*ranges, "search.ranges", &search.ranges);
      } else if (name == "objectives" || name == "targets") {
        error = ReadMeasures(name, *node);
      } else {
        error = _at.At(key->source(), "unknown key " + name + " in [search]" +
                                          Suggestion(ClosestName(name, keys)));
      }
      if (!error.empty()) return error;
      given[name] = node;
    }
    // These have no usable default. The check must precede the lookups in given below, which
    // dereference the stored pointers.
    for (const char* needed : {"method", "seed", "evaluations", "population"}) {
      if (given.count(needed) == 0) {
        return _at.At(where.source(), std::string("[search] lacks ") + needed +
                                          " (method, seed, evaluations and population are needed)");
      }
    }
    if (search.ranges.empty()) {
      return _at.At(where.source(), "[search] has no [search.ranges]: give the keys it varies");
    }
    const bool nsga2 = search.method == SearchMethod::kNsga2;
    const char* other = nsga2 ? "abc" : "nsga2";
    // Goes through the keys that belong to the other method. Refusing them keeps a user from
    // believing that, say, accept has an effect on nsga2.
    for (const char* key : nsga2 ? std::vector<const char*>{"accept", "stop", "targets"}
                                 : std::vector<const char*>{"reevaluate", "objectives"}) {
      if (given.count(key) != 0) {
        return _at.At(given[key]->source(), std::string(key) + " is for method " + other + ", not " +
                                                MethodName(search.method));
      }
    }
    // Safe to dereference because population is one of the needed keys; for an absent name,
    // operator[] would insert a null pointer.
    const toml::node& population = *given["population"];
    if (nsga2 && (search.population < 8 || search.population % 4 != 0)) {
      return _at.At(population.source(), "population = " + std::to_string(search.population) +
                                             ": nsga2 expects a multiple of 4, at least 8");
    }
    if (nsga2 && search.objectives.size() < 2) {
      return _at.At(where.source(), "nsga2 needs at least 2 [[search.objectives]], not " +
                                        std::to_string(search.objectives.size()));
    }
    if (!nsga2 && search.targets.empty()) {
      return _at.At(where.source(), "abc needs at least 1 [[search.targets]]");
    }
    // Compares the rounded number kept, not the share: with population = 10, accept = 0.96 rounds
    // to 10 and is refused, while 0.94 keeps 9. If accept was left at its default the error points
    // at population, the value the user did write.
    if (!nsga2 && search.Kept() >= search.population) {
      return _at.At(given.count("accept") ? given["accept"]->source() : population.source(),
                    "accept = " + FormatReal(static_cast<float>(search.accept)) + " keeps all " +
                        std::to_string(search.population) + " particles: keep fewer than the population");
    }
    // One round evaluates a whole population, so a smaller budget would not cover even the first.
    if (search.evaluations < search.population) {
      return _at.At(given["evaluations"]->source(),
                    "evaluations = " + std::to_string(search.evaluations) +
                        " is smaller than one round (population = " + std::to_string(search.population) + ")");
    }
    return "";
  }

  std::string SearchMethodOf(const toml::node& node) {
    const auto* text = node.as_string();
    if (text == nullptr) return _at.At(node.source(), "method expects a string, not " + TypeName(node));
    const std::string name = text->get();
    // Compares with MethodName instead of literals, so the names read and the names shown in
    // messages stay the same. A new method must join this list.
    for (SearchMethod m : {SearchMethod::kNsga2, SearchMethod::kAbc}) {
      if (name == MethodName(m)) {
        _study->search.method = m;
        return "";
      }
    }
    return _at.At(node.source(), "unknown method \"" + name + "\" in [search]: nsga2 or abc" +
                                     Suggestion(ClosestName(name, {"nsga2", "abc"})));
  }

  // [[search.objectives]] or [[search.targets]]: a list of tables.
  std::string ReadMeasures(const std::string& name, const toml::node& node) {
    const toml::array* list = node.as_array();
    // An inline list of tables passes as well as the double-bracket form. Lists that hold anything
    // but tables stop here, which is why as_table below is not checked for null.
    if (list == nullptr || !list->is_array_of_tables()) {
      return _at.At(node.source(), name + " in [search] expects [[search." + name + "]] tables, not " +
                                       TypeName(node));
    }
    for (const toml::node& element : *list) {
      const std::string error = name == "objectives" ? ReadObjective(*element.as_table())
                                                     : ReadTarget(*element.as_table());
      if (!error.empty()) return error;
    }
    return "";
  }

  std::string ReadObjective(const toml::table& table) {
    Objective objective;
    const std::string what = "[[search.objectives]]";
    // goal and target are kept as nodes because what matters after the loop is whether each was
    // given, not only its value.
    const toml::node* goal = nullptr;
    const toml::node* target = nullptr;
    bool hasGeneration = false;
    for (const auto& [key, node] : InFileOrder(table)) {
      const std::string& name = Name(*key);
      std::string error;
      if (name == "measure" || name == "kind" || name == "generation") {
        error = MeasurePart(name, *node, what, &objective.of);
        hasGeneration |= name == "generation";
      } else if (name == "goal") {
        goal = node;
        const auto* text = node->as_string();
        if (text != nullptr && text->get() == "minimize") {
          objective.goal = Goal::kMinimize;
        } else if (text != nullptr && text->get() == "maximize") {
          objective.goal = Goal::kMaximize;
        } else {
          error = _at.At(node->source(), what + " goal expects \"minimize\" or \"maximize\" (or target = X)");
        }
      } else if (name == "target") {
        target = node;
        error = AnyReal(*node, what + " target", &objective.target);
        // Giving a target is itself the choice of goal. If the file gives a goal as well, the
        // check after the loop refuses both, so their order does not matter.
        objective.goal = Goal::kTarget;
      } else {
        error = _at.At(key->source(), "unknown key " + name + " in " + what +
                                          Suggestion(ClosestName(name, {"measure", "kind", "generation",
                                                                        "goal", "target"})));
      }
      if (!error.empty()) return error;
    }
    if (std::string error = MeasureGiven(table, objective.of, hasGeneration, what); !error.empty()) return error;
    // True when both or neither are given: the two null tests then agree. One of them alone makes
    // them differ and passes.
    if ((goal == nullptr) == (target == nullptr)) {
      return _at.At(table.source(), what + " of " + objective.of.measure +
                                        " needs one of goal and target, not " + (goal ? "both" : "neither"));
    }
    _study->search.objectives.push_back(objective);
    return "";
  }

  std::string ReadTarget(const toml::table& table) {
    Target target;
    const std::string what = "[[search.targets]]";
    bool hasGeneration = false, hasValue = false;
    for (const auto& [key, node] : InFileOrder(table)) {
      const std::string& name = Name(*key);
      std::string error;
      if (name == "measure" || name == "kind" || name == "generation") {
        error = MeasurePart(name, *node, what, &target.of);
        hasGeneration |= name == "generation";
      } else if (name == "value") {
        error = AnyReal(*node, what + " value", &target.value);
        hasValue = true;
      } else if (name == "scale") {
        // Optional: a target without scale keeps the default of Target. It must be above 0, unlike
        // value.
        error = PositiveReal(*node, what + " scale", &target.scale);
      } else {
        error = _at.At(key->source(), "unknown key " + name + " in " + what +
                                          Suggestion(ClosestName(name, {"measure", "kind", "generation",
                                                                        "value", "scale"})));
      }
      if (!error.empty()) return error;
    }
    if (std::string error = MeasureGiven(table, target.of, hasGeneration, what); !error.empty()) return error;
    if (!hasValue) return _at.At(table.source(), what + " of " + target.of.measure + " lacks value");
    _study->search.targets.push_back(target);
    return "";
  }

  std::string MeasureGiven(const toml::table& table, MeasureOf& of, bool hasGeneration,
                           const std::string& what) {
    // MeasurePart refuses an empty text, so an empty measure here means that the key was not
    // given. This runs first, as the later messages name the measure.
    if (of.measure.empty()) return _at.At(table.source(), what + " lacks measure");
    if (!hasGeneration) return _at.At(table.source(), what + " of " + of.measure + " lacks generation");
    return "";
  }

  // [sample]: its keys in any order, then the checks that need them all.
  std::string ReadSample(const toml::key& where, const toml::table& table) {
    Sample& sample = _study->sample;
    _study->sampled = true;
    // The method and the levels are kept as nodes because levels may stand above method, so
    // whether the two agree can be told only after the loop.
    const toml::node* method = nullptr;
    const toml::node* levels = nullptr;
    bool hasPoints = false, hasSeed = false, hasRanges = false;
    for (const auto& [key, node] : InFileOrder(table)) {
      const std::string& name = Name(*key);
      std::string error;
      std::int64_t n = 0;
      if (name == "method") {
        method = node;
        error = Method(*node);
      } else if (name == "points") {
        error = WholeNumber(*node, "points", &sample.points);
        if (error.empty() && sample.points < 2) {
          error = _at.At(node->source(), "points = " + std::to_string(sample.points) +
                                             ": expects at least 2");
        }
        hasPoints = true;
      } else if (name == "seed") {
        error = WholeNumber(*node, "seed", &n);
        sample.seed = static_cast<std::uint64_t>(n);
        hasSeed = true;
      } else if (name == "levels") {
        levels = node;
        error = WholeNumber(*node, "levels", &n);
        // An odd number such as 5 is refused along with 0 and anything above 1000. If levels is
        // not given, the default of Sample stands.
        if (error.empty() && (n < 2 || n % 2 != 0 || n > 1000)) {
          error = _at.At(node->source(), "levels = " + std::to_string(n) +
                                             ": expects an even number from 2 to 1000");
        }
        sample.levels = static_cast<int>(n);
      } else if (const toml::table* ranges = node->as_table(); ranges && name == "ranges") {
        error = ReadRanges(*ranges, "sample.ranges", &sample.ranges);
        hasRanges = true;
      } else {
        error = _at.At(key->source(),
                       "unknown key " + name + " in [sample]" +
                           Suggestion(ClosestName(name, {"method", "points", "seed", "levels", "ranges"})));
      }
      if (!error.empty()) return error;
    }
    // Names the first key that is missing, in this fixed order; the message then lists the three
    // needed ones.
    const char* missing = method == nullptr ? "method" : !hasPoints ? "points" : !hasSeed ? "seed" : nullptr;
    if (missing != nullptr) {
      return _at.At(where.source(), std::string("[sample] lacks ") + missing +
                                        " (method, points and seed are needed)");
    }
    if (!hasRanges || sample.ranges.empty()) {
      return _at.At(where.source(), "[sample] has no [sample.ranges]: give the keys it varies");
    }
    if (levels != nullptr && sample.method != SampleMethod::kMorris) {
      return _at.At(levels->source(), std::string("levels is for method morris, not ") +
                                          MethodName(sample.method));
    }
    // A power of 2 has one bit set, so taking 1 away leaves no bit in common: 8 & 7 is 0, while 12
    // & 11 is 8. points is at least 2 by now, so 0 cannot slip through. get is not null because
    // hasPoints was checked.
    if (sample.method == SampleMethod::kSobol && (sample.points & (sample.points - 1)) != 0) {
      return _at.At(table.get("points")->source(),
                    "points = " + std::to_string(sample.points) +
                        ": sobol expects a power of 2 (the base sample N)");
    }
    return "";
  }

  std::string Method(const toml::node& node) {
    const auto* text = node.as_string();
    if (text == nullptr) return _at.At(node.source(), "method expects a string, not " + TypeName(node));
    const std::string name = text->get();
    for (SampleMethod m : {SampleMethod::kSobol, SampleMethod::kMorris, SampleMethod::kLhs}) {
      if (name == MethodName(m)) {
        _study->sample.method = m;
        return "";
      }
    }
    return _at.At(node.source(), "unknown method \"" + name + "\": sobol, morris or lhs" +
                                     Suggestion(ClosestName(name, {"sobol", "morris", "lhs"})));
  }

  // Checks the type alone. Bounds are left to the callers because they differ from key to key; on
  // an error *value is not written.
  std::string WholeNumber(const toml::node& node, const std::string& what, std::int64_t* value) {
    const auto* integer = node.as_integer();
    if (integer == nullptr) return _at.At(node.source(), what + " expects an integer, not " + TypeName(node));
    *value = integer->get();
    return "";
  }

  // Serves [sample.ranges] and [search.ranges]. name goes to TableKey, so a key that also stands
  // in [base] or [grid] is refused with both places named.
  std::string ReadRanges(const toml::table& table, const std::string& name, std::vector<RangeKey>* ranges) {
    for (const auto& [key, node] : InFileOrder(table)) {
      const ConfigKey* known = nullptr;
      std::string error = TableKey(*key, name, &known);
      if (!error.empty()) return error;
      const toml::table* range = node->as_table();
      if (range == nullptr) {
        return _at.At(node->source(), Name(*key) + " expects { min = A, max = B }, not " +
                                          TypeName(*node));
      }
      // The bounds of 0 are not used as they are: ReadRange fails unless both min and max are
      // given.
      RangeKey entry{Name(*key), known->type == KeyType::kInteger, false, 0, 0};
      if (error = ReadRange(*known, *range, &entry); !error.empty()) return error;
      ranges->push_back(std::move(entry));
    }
    return "";
  }

  // { min = A, max = B, scale = "linear" | "log" } of one key.
  std::string ReadRange(const ConfigKey& known, const toml::table& range, RangeKey* entry) {
    bool hasMin = false, hasMax = false;
    for (const auto& [key, node] : InFileOrder(range)) {
      const std::string& name = Name(*key);
      std::string error;
      if (name == "min" || name == "max") {
        double& bound = name == "min" ? entry->min : entry->max;
        // A bound passes the same checks as a fixed value: an integer key refuses 1.5, and the
        // key's own rules apply at both ends. Parsing the text back gives the bound after rounding
        // to 32 bits.
        const std::string text = ValueText(known, *node, &error);
        if (!error.empty()) return _at.At(node->source(), error + " (its " + name + ")");
        bound = ParseInitFloat(text.c_str());
        (name == "min" ? hasMin : hasMax) = true;
      } else if (name == "scale") {
        const auto* scale = node->as_string();
        if (scale == nullptr || (scale->get() != "log" && scale->get() != "linear")) {
          return _at.At(node->source(), entry->name + " scale expects \"linear\" or \"log\"");
        }
        if (scale->get() == "log" && entry->integer) {
          return _at.At(node->source(), entry->name + " is an integer key: scale = \"log\" is for real keys");
        }
        entry->log = scale->get() == "log";
      } else {
        return _at.At(key->source(), "unknown key " + name + " in the range of " + entry->name +
                                         Suggestion(ClosestName(name, {"min", "max", "scale"})));
      }
    }
    if (!hasMin || !hasMax) {
      return _at.At(range.source(), entry->name + " lacks " + (hasMin ? "max" : "min") +
                                        ": give { min = A, max = B }");
    }
    // Equal bounds are refused, and so are bounds that differ as doubles but round to the same
    // 32-bit real: both then have the same text and parse to the same number.
    if (!(entry->min < entry->max)) {
      return _at.At(range.source(), entry->name + ": min " + Shown(*entry, entry->min) +
                                        " is not below max " + Shown(*entry, entry->max));
    }
    // Only min needs testing, since max lies above it. SampledValue divides by min and raises max
    // / min to a power, which calls for a positive ratio.
    if (entry->log && entry->min <= 0) {
      return _at.At(range.source(), entry->name + ": a log scale needs min above 0, not " +
                                        Shown(*entry, entry->min));
    }
    return "";
  }

  // Formats a bound as the key's values are written, so an integer key shows 3 and not a real.
  static std::string Shown(const RangeKey& key, double value) {
    return key.integer ? std::to_string(static_cast<long long>(value))
                       : FormatReal(static_cast<float>(value));
  }

  Place _at;
  // Not owned. It is filled as the reading goes on and is complete only once Read has returned "".
  Study* _study;
  // key -> line and table, over [base], [grid] and [sample.ranges]
  std::map<std::string, std::pair<std::uint32_t, std::string>> _lines;
  std::uint32_t _gridLine = 0;
  // Tells RandomSeed read from not yet read; Read and ReadSeeds both test it.
  bool _seedsGiven = false;
  // [record], file order: each key's value and where it stands.
  std::vector<std::pair<std::string, std::pair<bool, toml::source_region>>> _recorded;
};

// toml++'s description without its "Error while parsing ...: " lead, and a
// redefinition said plainly.
std::string Describe(const toml::parse_error& error) {
  std::string text(error.description());
  // The rfind with position 0 tests whether the text starts with the lead. Both conditions must
  // hold before anything is cut, so a description that merely contains a colon stays whole.
  if (const std::size_t colon = text.find(": "); text.rfind("Error while parsing", 0) == 0 &&
                                                 colon != std::string::npos) {
    text.erase(0, colon + 2);
  }
  if (text.find("cannot redefine existing") != std::string::npos) {
    // Takes the name between the first and the last quote, so a quote inside the name does not cut
    // it short. Without two quotes the general message below is used.
    const std::size_t open = text.find('\'');
    const std::size_t close = text.rfind('\'');
    if (open != std::string::npos && close > open) {
      return text.substr(open + 1, close - open - 1) + " is given twice";
    }
  }
  return "malformed TOML: " + text;
}

// The message with the control characters it quotes from the file (a key
// "a\nb", a stray byte in a value) shown as \xNN, so that it stays one line
// a terminal shows as it is.
std::string OneLine(const std::string& message) {
  std::string line;
  for (const char c : message) {
    const auto byte = static_cast<unsigned char>(c);
    // The unsigned byte matters: bytes from 0x80 up, which make up UTF-8 letters, would be
    // negative in a signed char and be escaped. They pass through unchanged here.
    if (byte >= 0x20 && byte != 0x7f) {
      line += c;
    } else {
      // Room for the backslash, the x, two hex digits and the terminator; a byte never needs more
      // than two digits.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      line += escaped;
    }
  }
  return line;
}

}  // namespace

// The names double as the accepted spellings in the file, because StudyReader::Method compares
// against them.
const char* MethodName(SampleMethod method) {
  switch (method) {
    case SampleMethod::kSobol: return "sobol";
    case SampleMethod::kMorris: return "morris";
    case SampleMethod::kLhs: return "lhs";
  }
  return "";
}

std::int64_t Sample::PointCount() const {
  // Beyond this no study can be planned anyway; stop before overflowing.
  if (points > kMaxRuns) return kMaxRuns + 1;
  // With k keys and N points, Sobol's scheme evaluates two base matrices and one mixed matrix per
  // key, N (k + 2) in all; Morris walks N trajectories of k + 1 points. So 1024 points over 3 keys
  // make 5120 for sobol, and 10 make 40 for morris.
  const auto k = static_cast<std::int64_t>(ranges.size());
  switch (method) {
    case SampleMethod::kSobol: return points * (k + 2);
    case SampleMethod::kMorris: return points * (k + 1);
    case SampleMethod::kLhs: return points;
  }
  return points;
}

// Maps u from 0 to 1 onto the key's range and gives the value as text, in the same formats as
// ValueText.
std::string SampledValue(const RangeKey& key, double u) {
  EVO_ASSERT(u >= 0 && u <= 1);
  // Gives each integer an equal share of u. For min = 1 and max = 3 the value is floor(1 + 3u): 1
  // below a third, 2 at u = 0.5, 3 from two thirds on.
  if (key.integer) {
    // The top level u = 1 would be max + 1.
    const double value = std::min(std::floor(key.min + u * (key.max - key.min + 1)), key.max);
    return std::to_string(static_cast<long long>(value));
  }
  // On a log scale equal steps of u multiply by equal factors: from 0.01 to 100, u = 0.5 gives
  // 0.01 * 10000^0.5 = 1, where the linear scale gives about 50.
  const double value = key.log ? key.min * std::pow(key.max / key.min, u) : key.min + u * (key.max - key.min);
  // Rounding can carry min + u (max - min) a hair past a bound (-2 + (1e-10
  // + 2) is above 1e-10), and a design's value must lie in its range.
  return FormatReal(ToFloat(std::clamp(value, key.min, key.max)));
}

const char* MethodName(SearchMethod method) {
  return method == SearchMethod::kNsga2 ? "nsga2" : "abc";
}

// Rounds to the nearest whole number but keeps at least one: accept = 0.1 of a population of 4 is
// 0.4, which rounds to 0 and becomes 1. ReadSearch uses it to refuse a share that keeps the whole
// population.
int Search::Kept() const {
  return std::max(1, static_cast<int>(std::lround(accept * population)));
}

// A part of the seed list, counted from its front. With a replication to a precision the list is
// max long and this gives min; a plain grid or sample uses the whole list. ParseStudy has checked
// that a search's list is long enough.
std::size_t Study::FirstSeeds() const {
  if (searched) return static_cast<std::size_t>(search.replications);
  if (replication.on) return static_cast<std::size_t>(replication.min);
  return seeds.size();
}

// An upper bound. A search counts its budget of evaluations times the replications, and the seed
// list does not matter there. Otherwise it is points times seeds; with a replication the list
// holds max seeds, so the product assumes that each point needs them all.
std::int64_t Study::MostRuns() const {
  if (searched) {
    if (search.evaluations > kMaxRuns) return kMaxRuns + 1;
    return search.evaluations * search.replications;
  }
  return PointCount() * static_cast<std::int64_t>(seeds.size());
}

std::int64_t Study::PointCount() const {
  // For a search this is one round, not the whole budget, which MostRuns takes from evaluations.
  if (searched) return search.population;
  if (sampled) return sample.PointCount();
  // Starting from 1 makes a study without [grid] a single point, the base itself. Otherwise the
  // lists multiply: 3 values of one key and 4 of another make 12 points.
  std::int64_t points = 1;
  for (const GridKey& key : grid) {
    points *= static_cast<std::int64_t>(key.values.size());
    // Beyond this no study can be planned anyway; stop before overflowing.
    if (points > kMaxRuns) return kMaxRuns + 1;
  }
  return points;
}

// Returns "" with *study filled, or one line of error with *study at its defaults, so a caller
// never sees a half-read study. The text need not come from a file; name is used in the messages.
std::string ParseStudy(std::string_view text, const std::string& name, Study* study) {
  *study = Study();
  toml::table root;
  try {
    // This form of toml++ reports malformed text by throwing. The exception ends here and becomes
    // a string like the other errors.
    root = toml::parse(text, name);
  } catch (const toml::parse_error& error) {
    return OneLine(name + ":" + std::to_string(error.source().begin.line) + ": " + Describe(error));
  }
  // root must stay alive through this call, because the reader works with pointers into the tree.
  std::string error = StudyReader(name, study).Read(root);
  if (!error.empty()) *study = Study();
  return OneLine(error);
}

// If the file cannot be read, this returns before ParseStudy resets anything, so *study keeps what
// it held. After a successful read *text holds the file's text even if the parsing then fails.
std::string ReadStudy(const std::filesystem::path& path, Study* study, std::string* text) {
  if (std::string error = ReadWholeFile(path, text); !error.empty()) return error;
  return ParseStudy(*text, path.string(), study);
}
