// The files of a report page that the page loads as scripts. A page opened
// from the file system may not fetch files beside it (browsers refuse
// file:// requests), but it may load scripts; so each table and each chart's
// definition is a small script that hands its text to the page:
//
//   data/NAME.js        XCH.csv("NAME", `...CSV, one row a line...`);
//   charts/NAME.vl.js   XCH.chart("SECTION", "NAME", {...Vega-Lite JSON...});
//
// Both stay readable and editable as they are: the CSV between the
// backticks, the JSON as the chart library's documentation writes it.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace report {

// text as the body of a JavaScript template literal: `\`, the backtick and
// `${` escaped, everything else (line ends included) as it is.
std::string TemplateLiteral(std::string_view text);

// text as a JSON (and JavaScript) string literal, quotes included.
std::string JsonString(std::string_view text);

// The script of data/NAME.js for a CSV table.
std::string CsvScript(const std::string& name, const std::string& what, std::string_view csv);

// The script of charts/NAME.vl.js: chart is the chart's JSON text.
std::string ChartScript(const std::string& section, const std::string& name,
                       std::string_view chart);

// A template with its placeholders filled, in one pass (a value is never
// scanned for placeholders). values maps NAME to a text: "@NAME@", quotes
// included, becomes the text; @NAME@ elsewhere becomes the text too, or, when
// the text is a JSON string, its escaped content without the quotes (for a
// placeholder inside a longer JSON string). Throws std::logic_error for a
// placeholder without a value, so that a template and its caller cannot
// drift apart unseen.
std::string Fill(std::string_view text, const std::map<std::string, std::string>& values);

// The page's templates as the build embeds them: "page.html", "report.js"
// and "charts/NAME.vl.json". REQUIRES: name is one of them.
std::string_view Template(std::string_view name);

}  // namespace report
