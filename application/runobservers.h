// The observers of one run: one for every data file the options name, each
// made from its row of DataFileOptions(), called by the run loop in that
// order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "application/observer.h"
#include "application/options.h"
#include "application/xchsim.h"

// Owns the observers of the files options name.
class RunObservers : private BookingSink, private evoBreedingSink {
 public:
  // Creates the files options name. False, with the usage error in *error,
  // when one cannot be created; every file created is then removed.
  bool Open(const Options& options, std::string* error);

  // The hooks of RunObserver, called on every observer in turn; false with
  // the first write error. OnStart also hands the simulation the one sink
  // of the observers that take bookings (none when none does), and the one
  // sink of those that take the births of breeding.
  bool OnStart(xchSimulation& simulation, std::string* error);
  bool OnTradeCycle(xchSimulation& simulation, std::int32_t generation, std::int32_t cycle,
                    std::string* error);
  bool OnGeneration(xchSimulation& simulation, std::int32_t generation, std::string* error);
  bool OnEnd(xchSimulation& simulation, std::string* error);

 private:
  // Hands a booking to every observer's sink, when more than one takes them.
  void Book(const Booking& booking) override;
  // Hands a birth to every observer's sink, when more than one takes them.
  void Born(const evoBirth& birth) override;

  std::vector<std::unique_ptr<RunObserver>> _observers;
  std::vector<BookingSink*> _sinks;
  std::vector<evoBreedingSink*> _breedingSinks;
};

// The observer that writes the file of a row of DataFileOptions(), or null
// for a row without one (a fault of the tables, which a test rules out).
std::unique_ptr<RunObserver> MakeObserver(std::string Options::*path);
