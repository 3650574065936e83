// The text of a round method's state: words separated by blanks and line
// breaks, numbers as the shortest text that reads back as the same double,
// so that a state read back plans exactly the round it would have planned
// before it was written.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

class StateWriter {
 public:
  StateWriter& Word(const std::string& word);
  StateWriter& Number(double value);
  StateWriter& Whole(std::int64_t value);
  StateWriter& Numbers(const std::vector<double>& values);  // count, then each
  StateWriter& End();  // ends the line
  const std::string& Text() const { return _text; }

 private:
  std::string _text;
};

class StateReader {
 public:
  explicit StateReader(const std::string& text) : _in(text) {}
  // Each reads the next word; on a word that is missing or not what it
  // should be, Ok() turns false and stays so.
  void Expect(const std::string& word);
  double Number();
  std::int64_t Whole();
  std::vector<double> Numbers();
  bool Ok() const { return _ok; }

 private:
  std::string Next();
  std::istringstream _in;
  bool _ok = true;
};
