// A table's text column by column, the form in which a run's record stores
// the CSV files xch writes (sweep/run/runlog.h). A row of such a file mixes
// a generation, a kind's name, counts and long fractions; a column holds
// alike values, and a kind's values of one column, which follow each other
// from generation to generation, are more alike still. Kept together they
// compress a sixth better than row by row.
//
// A table here is a text of lines, each ended by '\n', all with the same
// number (at least two) of fields separated by ','; nothing else is
// assumed of the fields (a quoted field with a comma in it is two fields
// here, in every line alike). Its column form is
//
//   the first line (the header) as it is,
//   then, column by column, every row's field of that column, one a line,
//
// where the fields of every column but the table's "kind" column (the first
// header field named so, when there is one) go by kinds: the rows of the
// kind of the first row first, then those of the next kind to appear, and
// so on, each kind's rows in their order. The kind column itself goes in row
// order: it says which row each field of the others belongs to. A column
// form is exactly as long as its table.
#pragma once

#include <string>
#include <string_view>

// The column form of text into *columns; false, and *columns untouched,
// when text is not a table.
bool TableToColumns(std::string_view text, std::string* columns);

// The table of a column form into *text; false when columns is not the
// column form of a table.
bool ColumnsToTable(std::string_view columns, std::string* text);
