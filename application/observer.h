// The observers of a run: each data file of the run is an observer that the
// run loop calls at fixed points (before the run, after every trade cycle,
// after every generation, at the end) and that writes its file from what the
// simulation shows at that point. An observer only reads: it makes no random
// draw and changes no trader, so the report and the run stay the same
// whichever observers watch.
//
// Adding a data file: a class derived from RunObserver, a field for its file
// name in Options with its row in DataFileOptions() (options.h), and its
// factory in the table of runobservers.cpp. The command line, the checks of
// the file names, the creation of the file and the removal of a failed one
// follow from the rows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "application/datafiles.h"
#include "application/xchsim.h"

// One observer, writing one data file. Owns the file.
//
// Every hook returns false, with the reason in *error, when its file could
// not be written (DataFile removes the file then); the run then stops with
// that error. A hook the observer does not use succeeds doing nothing.
class RunObserver {
 public:
  RunObserver() = default;
  RunObserver(const RunObserver&) = delete;
  RunObserver& operator=(const RunObserver&) = delete;
  virtual ~RunObserver() = default;

  // Creates the file (see DataFile::Open): before the run, so that a name
  // that cannot be created stops the program before any work.
  bool Open(const std::string& path, std::string* error) { return _file.Open(path, error); }
  // Closes and removes the file, for a run that ends before it began.
  void Discard() { _file.Discard(); }

  // The simulation is configured but not initialised: a header written and
  // flushed here is in the file even when the first check stops the run.
  virtual bool OnStart(xchSimulation& simulation, std::string* error);
  // After trade cycle `cycle` (1-based) of generation `generation`
  // (1-based): its matching and play are done.
  virtual bool OnTradeCycle(xchSimulation& simulation, std::int32_t generation, std::int32_t cycle,
                            std::string* error);
  // After generation `generation` (1-based): fitness assessed, score summary
  // printed and the report flushed; the generation's traders are still
  // listed, breeding has not begun.
  virtual bool OnGeneration(xchSimulation& simulation, std::int32_t generation, std::string* error);
  // After the last generation. By default closes the file.
  virtual bool OnEnd(xchSimulation& simulation, std::string* error);
  // Where an observer of every payoff booked takes them; null (the default)
  // for one that needs none, which spares the run their reports.
  virtual BookingSink* Bookings() { return nullptr; }
  // Where an observer of the breeding takes the populations' births; null
  // (the default) for one that needs none, which spares the run their reports.
  virtual evoBreedingSink* Breeding() { return nullptr; }

 protected:
  DataFile& File() { return _file; }
  // Appends text to the file and flushes it. False as DataFile::Flush.
  bool WriteOut(std::string_view text, std::string* error);

 private:
  DataFile _file;
};
