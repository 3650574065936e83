// The texts the files of a run's record are compressed against
// (sweep/run/runlog.h): the start of each kind of file a run writes, as
// runs of the example studies wrote them. A small file, such as a run's
// metrics and report, then compresses to a good deal less than on its own,
// since what it shares with this text (headers, the report's lines, the
// shape of its rows) costs a few bytes each.
//
// A text is part of the records' format: records are read back against the
// very text they were written with, so none ever changes; a new one comes
// with a new format word in the record's header. Format 1 ("zstd") stores
// every file as it is, format 2 ("zstd2") tables by columns
// (sweep/run/columnar.h), and its text holds them so.
#pragma once

#include <string_view>

// The text of records of format 1 or 2. REQUIRES: format is 1 or 2.
std::string_view RecordDictionary(int format);
