/*
 * Turns text and numbers into CSV fields. Numbers go through std::to_chars, which ignores the
 * locale, so a decimal comma can never split a field.
 */
#include "application/csv.h"

#include <charconv>

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

void AppendReal(float value, std::string* text) {
  char digits[32];
  // Without a format, to_chars gives the shortest text that round-trips.
  text->append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

std::string FormatReal(float value) {
  std::string text;
  AppendReal(value, &text);
  return text;
}

std::string FormatDouble(double value) {
  // The longest double, such as -2.2250738585072014e-308, takes 24 characters, so the conversion
  // cannot run out of room.
  char text[32];
  auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}
