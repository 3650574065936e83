/*
 * Turns a run's results into CSV text and puts it on disk through a stdio stream that remembers
 * its first write error. Writers build rows and pass them to Write, which reports nothing itself;
 * a failure surfaces at the next Flush or Close, which closes the stream and removes the partial
 * file. Open must succeed before any of these, and after a failed Flush or Close the object holds
 * no stream to write to. The metrics functions only return text, while the network and strategies
 * writers walk the trader list and finish by closing the file.
 */
#include "application/datafiles.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "application/behaviour.h"
#include "application/csv.h"
#include "application/traderkind.h"
#include "application/xchbot.h"

// The stream is null after Close, Discard or a failure, so it is not closed twice. A write error
// at this point goes unreported; only Close tells the caller.
DataFile::~DataFile() {
  if (_file != nullptr) std::fclose(_file);
}

bool DataFile::Open(const std::string& path, std::string* error) {
  _path = path;
  _file = std::fopen(path.c_str(), "w");
  if (_file == nullptr) {
    *error = "cannot create '" + path + "': " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  // Asks the open stream rather than the path, so the identity is that of the file really opened
  // even if the name changes hands. If fstat fails, the file counts as not removable and stays.
  _removable = ::fstat(fileno(_file), &st) == 0 && S_ISREG(st.st_mode);
  if (_removable) _identity = {st.st_dev, st.st_ino};
  return true;
}

void DataFile::Write(std::string_view text) {
  if (_errno != 0) return;
  // A short write need not set errno; EIO keeps the recorded error nonzero, since zero means no
  // failure.
  if (std::fwrite(text.data(), 1, text.size(), _file) != text.size()) _errno = errno ? errno : EIO;
}

bool DataFile::Flush(std::string* error) {
  if (_errno == 0 && std::fflush(_file) != 0) _errno = errno ? errno : EIO;
  if (_errno == 0 && std::ferror(_file)) _errno = EIO;
  return _errno == 0 || _Fail(_errno, error);
}

bool DataFile::Close(std::string* error) {
  if (!Flush(error)) return false;
  // fclose releases the stream even when it fails, so the pointer is cleared before _Fail, which
  // would otherwise close it again.
  const int result = std::fclose(_file);
  _file = nullptr;
  return result == 0 || _Fail(errno ? errno : EIO, error);
}

void DataFile::Discard() {
  if (_file == nullptr) return;
  std::fclose(_file);
  _file = nullptr;
  _Remove();
}

void DataFile::_Remove() {
  // Only the regular file this object wrote: never a device such as
  // /dev/full, nor a file that has taken the name since.
  struct stat st {};
  if (!_removable || ::stat(_path.c_str(), &st) != 0) return;
  // Device and inode together identify a file; a different file now under this path fails the
  // comparison and is left alone.
  if (S_ISREG(st.st_mode) && std::make_pair(st.st_dev, st.st_ino) == _identity) {
    std::remove(_path.c_str());
  }
}

bool DataFile::_Fail(int errnum, std::string* error) {
  *error = "cannot write '" + _path + "': " + std::strerror(errnum);
  if (_file != nullptr) std::fclose(_file);
  _file = nullptr;
  _Remove();
  return false;
}

std::string MetricsHeader() {
  return "generation,kind,traders,min_score,max_score,avg_score,moves,cooperations,defections,"
         "offers,refusals,wallflowers\n";
}

namespace {

// A score as the data files give it: the shortest text that reads back as
// the same 32-bit float, unless that text would print differently from the
// report's line (%.4f of the double the line prints); then the double's own
// shortest text.
std::string Score(double value) {
  // For example, 16777217 has no 32-bit float, so the float's text prints a different %.4f and the
  // double's 17 digits are used: 16777217.
  const std::string shortest = FormatReal(ToFloat(value));
  char fromShortest[64];
  char fromValue[64];
  std::snprintf(fromShortest, sizeof fromShortest, "%.4f", std::strtod(shortest.c_str(), nullptr));
  std::snprintf(fromValue, sizeof fromValue, "%.4f", value);
  if (std::strcmp(fromShortest, fromValue) == 0) return shortest;
  char exact[64];
  std::snprintf(exact, sizeof exact, "%.17g", value);
  return exact;
}

}  // namespace

std::string MetricsRows(std::int32_t generation, const std::vector<KindSummary>& summary) {
  std::string rows;
  for (const KindSummary& line : summary) {
    rows += std::to_string(generation) + ',' + line.kind + ',' + std::to_string(line.traders) + ',' +
            Score(line.minScore) + ',' + Score(line.maxScore) + ',' + Score(line.avgScore) + ',' +
            std::to_string(line.moves) + ',' + std::to_string(line.cooperations) + ',' +
            std::to_string(line.moves - line.cooperations) + ',' + std::to_string(line.offers) +
            ',' + std::to_string(line.refusals) + ',' + std::to_string(line.wallflowers) + '\n';
  }
  return rows;
}

bool WriteNetwork(DataFile& file, evoList& traders, std::string* error) {
  file.Write("trader,partner,sum_payoff,payoffs,refusals,expected_payoff,trades,cooperations,history\n");
  std::string rows;
  // First and Next move a cursor kept in the list itself, so nothing in the loop may iterate the
  // same list.
  traders.First();
  while (evoObject* t = traders.Next()) {
    auto* bot = static_cast<xchTradeBot*>(t);
    const std::string trader = TraderName(bot);
    rows.clear();
    for (std::int16_t i = 0; i < bot->TraderCount(); ++i) {
      const TraderInfo& r = bot->Partner(i);
      if (r.trader == bot) continue;
      std::string history;
      std::int32_t cooperations = 0;
      // Three trades with bits 1, 1, 0 give history ccd and 2 cooperations; a partner never traded
      // with gives an empty last field.
      for (std::int32_t j = 0; j < r.numTrades; ++j) {
        const bool c = r.tradeHistory.Get(j) != 0;
        cooperations += c ? 1 : 0;
        history += c ? 'c' : 'd';
      }
      rows += trader + ',' + TraderName(r.trader) + ',' + FormatReal(r.sumPayoffs) + ',' +
              std::to_string(r.numPayoffs) + ',' + std::to_string(r.numRefusals) + ',' +
              FormatReal(r.expPayoff) + ',' + std::to_string(r.numTrades) + ',' +
              std::to_string(cooperations) + ',' + history + '\n';
    }
    file.Write(rows);
  }
  return file.Close(error);
}

bool WriteStrategies(DataFile& file, evoList& traders, std::string* error) {
  file.Write(StrategiesHeader());
  traders.First();
  while (evoObject* t = traders.Next()) file.Write(StrategyRow(*static_cast<xchTradeBot*>(t)));
  return file.Close(error);
}
