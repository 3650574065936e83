/*
 * Turns a comma-separated list into a filter and answers whether a generation passes it. Parse
 * resets the filter it is given before filling it, so earlier settings are gone; Keeps then
 * accepts a generation that matches at least one item.
 */
#include "sweep/results/generations.h"

#include <algorithm>
#include <charconv>

namespace {

// The text without blanks at either end.
std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A whole number from 1.
bool Whole(const std::string& text, long long* value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
  // Text left over after the digits fails, so 2.5 stops at the point and is refused, as is a
  // number too large for long long.
  return ec == std::errc() && end == text.data() + text.size() && *value >= 1;
}

}  // namespace

std::string GenerationFilter::Parse(const std::string& list, GenerationFilter* filter) {
  *filter = GenerationFilter();
  filter->_all = false;
  // at may equal the size, so an empty list or a trailing comma yields an empty item, which is
  // refused: for "last," the second item starts at 5.
  for (std::size_t at = 0; at <= list.size();) {
    const std::size_t comma = std::min(list.find(',', at), list.size());
    const std::string item = Trimmed(list.substr(at, comma - at));
    long long value = 0;
    if (item == "last") {
      filter->_last = true;
    } else if (item.starts_with("every ") && Whole(Trimmed(item.substr(6)), &value)) {
      filter->_every.push_back(value);
    } else if (Whole(item, &value)) {
      filter->_generations.push_back(value);
    } else {
      return "--generations " + list + ": \"" + item +
             "\" is no generation from 1, last or every K (K from 1)";
    }
    at = comma + 1;
  }
  return "";
}

bool GenerationFilter::Keeps(long long generation, long long last) const {
  if (_all || (_last && generation == last)) return true;
  if (std::find(_generations.begin(), _generations.end(), generation) != _generations.end()) {
    return true;
  }
  // Parse admits no K below 1, so the remainder is never taken by 0.
  return std::any_of(_every.begin(), _every.end(), [&](long long k) { return generation % k == 0; });
}
