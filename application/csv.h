// Writing CSV (RFC 4180): comma-separated fields, a header line, "\n" line
// ends, and quotes only around a field that needs them.
#pragma once

#include <string>
#include <string_view>

// The field as it stands in a CSV line: quoted, with its quotes doubled,
// when it holds a comma, a quote or a line break; as it is otherwise.
std::string CsvField(std::string_view text);

// The shortest decimal text that reads back as the same 32-bit float
// ("0.1", "-2", "1e-05", "inf").
std::string FormatReal(float value);
// Appends FormatReal(value) to *text, with no string of its own between:
// for files of many rows.
void AppendReal(float value, std::string* text);

// The shortest decimal text that reads back as the same double
// ("0.5078125", "1", "1.0842021724855044e-19").
std::string FormatDouble(double value);
