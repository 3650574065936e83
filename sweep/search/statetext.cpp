/*
 * Writes a state as plain words and reads them back by the same sequence of calls. The reader
 * treats line breaks as blanks, so only the order has to match. A failed read still returns a
 * value, which leaves it to the caller to check Ok() before using the result.
 */
#include "sweep/search/statetext.h"

#include <cmath>
#include <limits>

#include "sweep/io/csvtable.h"

StateWriter& StateWriter::Word(const std::string& word) {
  if (!_text.empty() && _text.back() != '\n') _text += ' ';
  _text += word;
  return *this;
}

StateWriter& StateWriter::Number(double value) {
  return Word(std::isnan(value) ? "nan" : CsvNumber(value));
}

StateWriter& StateWriter::Whole(std::int64_t value) { return Word(std::to_string(value)); }

StateWriter& StateWriter::Numbers(const std::vector<double>& values) {
  // The count comes first because the reader cannot tell where a list ends: {0.5, 3} is written as
  // 2 0.5 3.
  Whole(static_cast<std::int64_t>(values.size()));
  for (double value : values) Number(value);
  return *this;
}

StateWriter& StateWriter::End() {
  _text += '\n';
  return *this;
}

std::string StateReader::Next() {
  std::string word;
  if (!(_in >> word)) _ok = false;
  return word;
}

void StateReader::Expect(const std::string& word) {
  if (Next() != word) _ok = false;
}

double StateReader::Number() {
  const std::string word = Next();
  if (word == "nan") return std::numeric_limits<double>::quiet_NaN();
  double value = 0;
  if (!ParseNumber(word, &value)) _ok = false;
  return value;
}

std::int64_t StateReader::Whole() {
  std::int64_t value = 0;
  if (!ParseNumber(Next(), &value)) _ok = false;
  return value;
}

std::vector<double> StateReader::Numbers() {
  const std::int64_t n = Whole();
  std::vector<double> values;
  if (n < 0 || n > 100000000) {
    _ok = false;
    return values;
  }
  // Stops at the first bad word, so a count larger than the text holds does not go on filling the
  // vector.
  for (std::int64_t i = 0; i < n && _ok; ++i) values.push_back(Number());
  return values;
}
