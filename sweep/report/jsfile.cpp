/*
 * Turns CSV tables and chart definitions into small scripts that call XCH.csv and XCH.chart, and
 * fills the placeholders of templates. CsvScript and ChartScript assemble the scripts from texts
 * escaped by TemplateLiteral and JsonString; ChartScript takes its chart as finished JSON, which
 * Fill can produce from a template.
 */
#include "sweep/report/jsfile.h"

#include <cstdio>
#include <stdexcept>

namespace report {

std::string TemplateLiteral(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A dollar sign needs the backslash only before a brace: "$5" stays, "${x}" becomes "\${x}".
    if (c == '\\' || c == '`' || (c == '$' && i + 1 < text.size() && text[i + 1] == '{')) {
      out += '\\';
    }
    out += c;
  }
  return out;
}

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      // "</script>" must not end an inline script, so "<" never appears raw.
      case '<': out += "\\u003c"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string CsvScript(const std::string& name, const std::string& what, std::string_view csv) {
  return "// " + what +
         "\n// Written by `xch-sweep report`: the CSV table between the backticks; edit it and "
         "reload the page.\nXCH.csv(" +
         JsonString(name) + ", `" + TemplateLiteral(csv) + "`);\n";
}

std::string ChartScript(const std::string& section, const std::string& name,
                       std::string_view chart) {
  return "// The chart " + JsonString(name) +
         ": a Vega-Lite 5 chart definition (https://vega.github.io/vega-lite/docs/).\n"
         "// Written by `xch-sweep report`; edit it and reload the page. Its data are named\n"
         "// tables of data/ (\"data\": {\"name\": ...}), which the page hands over.\n"
         "XCH.chart(" +
         JsonString(section) + ", " + JsonString(name) + ", " + std::string(chart) + ");\n";
}

std::string Fill(std::string_view text, const std::map<std::string, std::string>& values) {
  std::string out;
  out.reserve(text.size());
  // The text before done is already copied or replaced.
  std::size_t done = 0;
  for (std::size_t at = text.find('@'); at != std::string_view::npos; at = text.find('@', at + 1)) {
    const std::size_t end = text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ", at + 1);
    // No placeholder starts here; the search goes on at the next "@", so the one in "a@b" stays as
    // text.
    if (end == std::string_view::npos || end == at + 1 || text[end] != '@') continue;
    const std::string name(text.substr(at + 1, end - at - 1));
    const auto value = values.find(name);
    if (value == values.end()) {
      throw std::logic_error("template placeholder @" + name + "@ is not filled");
    }
    const std::string& json = value->second;
    // at > done makes sure that the quote in front was not already used up by the placeholder
    // before.
    const bool quoted = at > done && text[at - 1] == '"' && end + 1 < text.size() && text[end + 1] == '"';
    const bool isString = json.size() >= 2 && json.front() == '"' && json.back() == '"';
    if (quoted) {
      out.append(text.substr(done, at - 1 - done));
      out += json;
      done = end + 2;
    } else {
      out.append(text.substr(done, at - done));
      out += isString ? json.substr(1, json.size() - 2) : json;
      done = end + 1;
    }
    // The loop's step adds 1, so the search resumes exactly at done.
    at = done - 1;
  }
  out.append(text.substr(done));
  return out;
}

}  // namespace report
