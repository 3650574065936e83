/*
 * Hooks an observer does not override succeed without touching its file; WriteOut flushes after
 * each text, so a write error surfaces in that same call.
 */
#include "application/observer.h"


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
