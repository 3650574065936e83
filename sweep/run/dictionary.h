// The text the files of a run's record are compressed against
// (sweep/run/runlog.h): the start of each kind of file a run writes, as
// runs of the example studies wrote them. A small file, such as a run's
// metrics and report, then compresses to a good deal less than on its own,
// since what it shares with this text (headers, the report's lines, the
// shape of its rows) costs a few bytes each.
//
// The text is part of the records' format: records are read back against
// the very text they were written with, so it never changes; a new one
// would need a new format word in the record's header.
#pragma once

#include <string_view>

std::string_view RecordDictionary();
