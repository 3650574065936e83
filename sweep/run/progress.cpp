/*
 * Counts the ended runs and renders them as one status line. On a terminal RunDone and Message
 * redraw it at once and in place; elsewhere only Tick and Finish print it, as a new line each
 * time. Print stamps _printed whoever calls it, so Tick counts its interval from the last line
 * shown, whatever caused it.
 */
#include "sweep/run/progress.h"

namespace {

constexpr std::chrono::milliseconds kTerminalEvery{200};
constexpr std::chrono::seconds kLogEvery{10};

}  // namespace

std::string Duration(std::chrono::seconds seconds) {
  const long long s = seconds.count();
  char text[32];
  if (s >= 3600) {
    // The middle term drops whole hours: 5025 seconds are 83 minutes, 83 % 60 is 23, so the text
    // is "1:23:45".
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
  }
  return text;
}

Progress::Progress(std::FILE* out, bool terminal, int total, int done, int failed)
    : _out(out), _terminal(terminal), _total(total), _done(done), _failed(failed),
      _start(Clock::now()), _printed(_start) {}

void Progress::RunDone(bool failed, bool here) {
  ++_done;
  if (failed) ++_failed;
  if (here) ++_doneHere;
  // A terminal shows every run as it ends.
  if (_terminal) Print(Clock::now());
}

void Progress::Tick() {
  const Clock::time_point now = Clock::now();
  if (now - _printed >= (_terminal ? std::chrono::duration_cast<Clock::duration>(kTerminalEvery)
                                   : std::chrono::duration_cast<Clock::duration>(kLogEvery))) {
    Print(now);
  }
}

void Progress::Message(const std::string& text) {
  // Erases the progress line first, or a shorter message would leave its tail on the screen.
  if (_terminal && _shown) std::fputs("\r\033[K", _out);
  std::fprintf(_out, "%s\n", text.c_str());
  _shown = false;
  if (_terminal) Print(Clock::now());
}

void Progress::Finish() {
  Print(Clock::now());
  if (_terminal) std::fputs("\n", _out);
  std::fflush(_out);
}

std::string Progress::Line(Clock::time_point now) const {
  using std::chrono::seconds;
  const auto elapsed = std::chrono::duration_cast<seconds>(now - _start);
  std::string line = "xch-sweep: " + std::to_string(_done) + "/" + std::to_string(_total) +
                     " done, " + std::to_string(_failed) + " failed, " + Duration(elapsed) +
                     " elapsed";
  if (_doneHere > 0 && _done < _total) {
    // Only runs ended here set the pace, but all that remain are counted. With 4 ended here in 60
    // seconds and 10 of 16 done, 15 * 6 + 0.5 is cut to 90, "1:30".
    const double perRun = std::chrono::duration<double>(now - _start).count() / _doneHere;
    line += ", about " + Duration(seconds(static_cast<long long>(perRun * (_total - _done) + 0.5))) +
            " left";
  }
  return line;
}

void Progress::Print(Clock::time_point now) {
  _printed = now;
  if (_terminal) {
    std::fprintf(_out, "\r\033[K%s", Line(now).c_str());
    _shown = true;
  } else {
    std::fprintf(_out, "%s\n", Line(now).c_str());
  }
  std::fflush(_out);
}
