/*
 * Counts traders by point, kind and shown behaviour, and turns the counts into table rows with
 * shares. Add takes in one run's table at a time and may be called repeatedly for a point; Rows
 * only reads the tallies, so its shares cover the runs added up to then. Named behaviours are
 * counted by index and other machines by their text.
 */
#include "sweep/results/census.h"

#include <algorithm>
#include <utility>

#include "application/behaviour.h"
#include "sweep/io/csvtable.h"

namespace fs = std::filesystem;

namespace {

// The index of the named behaviour among NamedBehaviours(), its count for
// "other", npos for anything else.
std::size_t NamedIndex(const std::string& behaviour) {
  const std::vector<NamedBehaviour>& named = NamedBehaviours();
  for (std::size_t i = 0; i < named.size(); ++i) {
    if (behaviour == named[i].name) return i;
  }
  // The count is one past the last valid index, which lets Add tell other from a named behaviour
  // by comparing with the size.
  return behaviour == "other" ? named.size() : std::string::npos;
}

bool IsTraderKind(const std::string& kind) {
  return kind == "PureBuyer" || kind == "PureSeller" || kind == "BuyerSeller";
}

// all is never 0 here, because a tally exists only once a trader has been counted in it; 3 of 12
// traders give a share of 0.25.
std::string Row(const std::string& prefix, const std::string& kind, const std::string& behaviour,
                long long traders, long long all) {
  return prefix + CsvLine({kind, behaviour, std::to_string(traders),
                           CsvNumber(static_cast<double>(traders) / static_cast<double>(all))});
}

}  // namespace

StrategyCensus::StrategyCensus(int points) : _points(static_cast<std::size_t>(points)) {}

// Rows are counted as they are checked, so after an error the rows before it remain in the tallies
// and the point is only partly counted.
std::string StrategyCensus::Add(const CsvTable& table, const std::string& file, int point) {
  std::size_t columns[3];
  const char* names[3] = {"kind", "behaviour", "machine"};
  for (int c = 0; c < 3; ++c) {
    columns[c] = table.Column(names[c]);
    if (columns[c] == std::string::npos) return file + ":1: no column " + names[c];
  }
  std::vector<Tally>& kinds = _points[static_cast<std::size_t>(point - 1)];
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    const std::string& kind = table.rows[r][columns[0]];
    const std::string& behaviour = table.rows[r][columns[1]];
    const std::string& machine = table.rows[r][columns[2]];
    const std::string where = file + ":" + std::to_string(r + 2) + ": ";
    if (!IsTraderKind(kind)) {
      return where + "kind \"" + kind + "\" is not PureBuyer, PureSeller or BuyerSeller";
    }
    const std::size_t named = NamedIndex(behaviour);
    if (named == std::string::npos) {
      return where + "behaviour \"" + behaviour + "\" is neither a named behaviour nor other";
    }
    if (named == NamedBehaviours().size() && machine.empty()) {
      return where + "an other behaviour without its machine";
    }
    auto tally = std::find_if(kinds.begin(), kinds.end(), [&](const Tally& t) { return t.kind == kind; });
    if (tally == kinds.end()) {
      kinds.push_back({kind, 0, std::vector<long long>(NamedBehaviours().size()), {}});
      // push_back may move the elements, which invalidates the iterator from the search, so it is
      // taken anew.
      tally = kinds.end() - 1;
    }
    ++tally->traders;
    if (named < tally->named.size()) {
      ++tally->named[named];
    } else {
      ++tally->others[machine];
    }
  }
  return "";
}

// Within a kind the trader counts of the rows add up to tally.traders, since whatever is not
// listed by itself goes into other.
std::string StrategyCensus::Rows(int point, const std::string& prefix) const {
  std::string rows;
  for (const Tally& tally : _points[static_cast<std::size_t>(point - 1)]) {
    for (std::size_t i = 0; i < tally.named.size(); ++i) {
      if (tally.named[i] > 0) {
        rows += Row(prefix, tally.kind, NamedBehaviours()[i].name, tally.named[i], tally.traders);
      }
    }
    // The map holds the machines in the order of their text, so a stable
    // sort by count breaks ties by the text.
    std::vector<std::pair<std::string, long long>> others(tally.others.begin(), tally.others.end());
    std::stable_sort(others.begin(), others.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    // With machine counts 9, 7, 5, 4, 2, 2, 1, the first five get rows of their own and rest
    // becomes 3.
    long long rest = 0;
    for (std::size_t i = 0; i < others.size(); ++i) {
      if (i < kListedMachines) {
        rows += Row(prefix, tally.kind, others[i].first, others[i].second, tally.traders);
      } else {
        rest += others[i].second;
      }
    }
    if (rest > 0) rows += Row(prefix, tally.kind, "other", rest, tally.traders);
  }
  return rows;
}
