// Builds one observer for each data file the options name and relays the run's hooks to them in
// table order. Open fills the list, OnStart connects the observers' sinks to the simulation before
// passing the start on, and the later hooks walk the same list until one fails. Bookings and
// births take the detour through this relay only when several observers want them. Four small
// observers are defined here, while the others come from their own headers.
#define EVO_MODULE "OBSERVERS"
#include "application/runobservers.h"

#include <utility>

#include "application/datafiles.h"
#include "application/ledger.h"
#include "application/lineage.h"
#include "application/market.h"
#include "application/tradenet.h"
#include "application/traits.h"
#include "application/xchbot.h"
#include "foundation/evocore.h"

namespace {

// Per-generation metrics, written and flushed generation by generation, so
// that a run stopped later keeps every generation it completed.
class MetricsObserver : public RunObserver {
 public:
  bool OnStart(xchSimulation&, std::string* error) override {
    return WriteOut(MetricsHeader(), error);
  }
  bool OnGeneration(xchSimulation& simulation, std::int32_t generation, std::string* error) override {
    return WriteOut(MetricsRows(generation, simulation.Summary()), error);
  }
};

// The last generation's partner records.
class NetworkObserver : public RunObserver {
 public:
  // The only hook overridden, so this observer writes nothing until the run has reached its end.
  bool OnEnd(xchSimulation& simulation, std::string* error) override {
    return WriteNetwork(File(), simulation.TraderList(), error);
  }
};

// The last generation's strategies.
class StrategiesObserver : public RunObserver {
 public:
  bool OnEnd(xchSimulation& simulation, std::string* error) override {
    return WriteStrategies(File(), simulation.TraderList(), error);
  }
};

// Every generation's behaviour traits, trader by trader in list order,
// written and flushed generation by generation like the metrics.
class TraitsObserver : public RunObserver {
 public:
  bool OnStart(xchSimulation&, std::string* error) override {
    return WriteOut(TraitsHeader(), error);
  }
  bool OnGeneration(xchSimulation& simulation, std::int32_t generation,
                    std::string* error) override {
    evoList& traders = simulation.TraderList();
    // The list keeps the position of the walk itself: First() resets it and Next() advances it
    // until it returns null.
    traders.First();
    while (evoObject* t = traders.Next()) {
      // The cast is unchecked and relies on the list holding xchTradeBot objects only.
      File().Write(TraitsRow(generation, *static_cast<xchTradeBot*>(t)));
    }
    // One flush covers all rows of the generation, and its result is the one reported.
    return File().Flush(error);
  }
};

// Gives every observer type a factory of the same signature, so the table below can hold plain
// function pointers. The type needs a default constructor.
template <typename T>
std::unique_ptr<RunObserver> Make() {
  return std::make_unique<T>();
}

}  // namespace

std::unique_ptr<RunObserver> MakeObserver(std::string Options::*path) {
  static const std::pair<std::string Options::*, std::unique_ptr<RunObserver> (*)()> kMakers[] = {
      {&Options::metrics, Make<MetricsObserver>},
      {&Options::network, Make<NetworkObserver>},
      {&Options::strategies, Make<StrategiesObserver>},
      {&Options::traits, Make<TraitsObserver>},
      {&Options::trades, Make<LedgerObserver>},
      {&Options::networkMetrics, Make<NetworkMetricsObserver>},
      {&Options::lineage, Make<LineageObserver>},
      {&Options::phylogeny, Make<PhylogenyObserver>},
      {&Options::market, Make<MarketObserver>},
  };
  // Rows are matched by the Options field they fill, not by option text, so renaming an option
  // leaves this table valid.
  for (const auto& [field, make] : kMakers) {
    if (field == path) return make();
  }
  return nullptr;
}

bool RunObservers::Open(const Options& options, std::string* error) {
  for (const DataFileOption& file : DataFileOptions()) {
    const std::string& path = options.*file.path;
    if (path.empty()) continue;
    // Stored before its file is opened, so the clean-up below also covers the observer whose Open
    // fails.
    _observers.push_back(MakeObserver(file.path));
    EVO_ASSERT(_observers.back() != nullptr);
    if (!_observers.back()->Open(path, error)) {
      // Files already created for earlier rows have to go too: if the third name fails, the first
      // two are discarded with it.
      for (auto& observer : _observers) observer->Discard();
      _observers.clear();
      return false;
    }
  }
  return true;
}

void RunObservers::Book(const Booking& booking) {
  for (BookingSink* sink : _sinks) sink->Book(booking);
}

void RunObservers::Born(const evoBirth& birth) {
  for (evoBreedingSink* sink : _breedingSinks) sink->Born(birth);
}

bool RunObservers::OnStart(xchSimulation& simulation, std::string* error) {
  // Emptied first, so that a second start would not list a sink twice and deliver each booking
  // double.
  _sinks.clear();
  for (auto& observer : _observers) {
    if (BookingSink* sink = observer->Bookings()) _sinks.push_back(sink);
  }
  // A single sink is registered directly, which saves a relay call per booking; with two or more,
  // this object stands in and Book passes each one on. The simulation gets a raw pointer, so the
  // observers must outlive its reporting.
  simulation.SetBookingSink(_sinks.empty() ? nullptr : _sinks.size() == 1 ? _sinks.front() : this);
  _breedingSinks.clear();
  for (auto& observer : _observers) {
    if (evoBreedingSink* sink = observer->Breeding()) _breedingSinks.push_back(sink);
  }
  simulation.SetBreedingSink(_breedingSinks.empty()      ? nullptr
                             : _breedingSinks.size() == 1 ? _breedingSinks.front()
                                                          : this);
  // Runs after both sinks are set, so an observer's own start already finds the simulation
  // connected.
  for (auto& observer : _observers) {
    if (!observer->OnStart(simulation, error)) return false;
  }
  return true;
}

bool RunObservers::OnTradeCycle(xchSimulation& simulation, std::int32_t generation,
                                std::int32_t cycle, std::string* error) {
  // The first failure ends the walk, so observers further down the list do not see this cycle.
  for (auto& observer : _observers) {
    if (!observer->OnTradeCycle(simulation, generation, cycle, error)) return false;
  }
  return true;
}

bool RunObservers::OnGeneration(xchSimulation& simulation, std::int32_t generation,
                                std::string* error) {
  for (auto& observer : _observers) {
    if (!observer->OnGeneration(simulation, generation, error)) return false;
  }
  return true;
}

bool RunObservers::OnEnd(xchSimulation& simulation, std::string* error) {
  for (auto& observer : _observers) {
    if (!observer->OnEnd(simulation, error)) return false;
  }
  return true;
}
