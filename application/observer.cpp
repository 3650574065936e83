/*
 * Runs the data files of a simulation as a group of observers. A table links a command-line option
 * to its field in Options and to a factory; Open walks it and creates an observer for a field that
 * is filled in, and the hooks then visit the observers in table order. OnStart has to follow Open,
 * because it collects the booking sinks from the observers Open made, and it gives the simulation
 * its sink before calling their own OnStart. The first hook to fail ends the round.
 */
#include "application/observer.h"

#include "application/ledger.h"
#include "application/tradenet.h"
#include "application/traits.h"
#include "application/xchbot.h"

bool RunObserver::OnStart(xchSimulation&, std::string*) { return true; }

bool RunObserver::OnTradeCycle(xchSimulation&, std::int32_t, std::int32_t, std::string*) {
  return true;
}

bool RunObserver::OnGeneration(xchSimulation&, std::int32_t, std::string*) { return true; }

bool RunObserver::OnEnd(xchSimulation&, std::string* error) { return _file.Close(error); }

bool RunObserver::WriteOut(std::string_view text, std::string* error) {
  _file.Write(text);
  return _file.Flush(error);
}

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
    // The list keeps its own read position: First rewinds it and Next moves on until it returns
    // null, so the loop must start with First.
    traders.First();
    while (evoObject* t = traders.Next()) {
      File().Write(TraitsRow(generation, *static_cast<xchTradeBot*>(t)));
    }
    return File().Flush(error);
  }
};

// Gives the table a function whose return type fits DataFileKind::make. std::make_unique<T> itself
// returns a pointer to T, and a function pointer does not convert between the two.
template <typename T>
std::unique_ptr<RunObserver> Make() {
  return std::make_unique<T>();
}

}  // namespace

const std::vector<DataFileKind>& DataFileKinds() {
  static const std::vector<DataFileKind> kinds = {
      {"--metrics", "Write per-generation metrics to FILE (CSV)", &Options::metrics,
       Make<MetricsObserver>},
      {"--network", "Write the last generation's partner records to FILE (CSV)", &Options::network,
       Make<NetworkObserver>},
      {"--strategies", "Write the last generation's strategies, as behaviours, to FILE (CSV)",
       &Options::strategies, Make<StrategiesObserver>},
      {"--traits", "Write every generation's behaviour traits to FILE (CSV)",
       &Options::traits, Make<TraitsObserver>},
      {"--trades", "Write every payoff booked, trade by trade, to FILE (CSV)", &Options::trades,
       Make<LedgerObserver>},
      {"--network-metrics", "Write per-generation measures of the trade network to FILE (CSV)",
       &Options::networkMetrics, Make<NetworkMetricsObserver>},
  };
  return kinds;
}

bool RunObservers::Open(const Options& options, std::string* error) {
  for (const DataFileKind& kind : DataFileKinds()) {
    const std::string& path = options.*kind.path;
    if (path.empty()) continue;
    // Added before its file is opened, so that the clean-up below reaches the observer that failed
    // as well: if the third file cannot be created, all three are discarded.
    _observers.push_back(kind.make());
    if (!_observers.back()->Open(path, error)) {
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

bool RunObservers::OnStart(xchSimulation& simulation, std::string* error) {
  // Cleared first, so that a second start would not list a sink twice.
  _sinks.clear();
  for (auto& observer : _observers) {
    if (BookingSink* sink = observer->Bookings()) _sinks.push_back(sink);
  }
  // No sink gives null, one sink is handed over itself and spares a virtual call per booking, and
  // more go through this object's Book. The simulation gets a bare pointer, so the observers and
  // this object must stay in place as long as it books.
  simulation.SetBookingSink(_sinks.empty() ? nullptr : _sinks.size() == 1 ? _sinks.front() : this);
  for (auto& observer : _observers) {
    if (!observer->OnStart(simulation, error)) return false;
  }
  return true;
}

bool RunObservers::OnTradeCycle(xchSimulation& simulation, std::int32_t generation,
                                std::int32_t cycle, std::string* error) {
  // Observers further down the list are not told of this cycle after a failure, while those before
  // it have already handled it.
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
