// Reads of a record file that fail at chosen offsets, for the unit tests and
// the fuzz targets, which run the program's code in their own process where
// the preloaded fault shim cannot reach. Their builds link
// unreadable_read_at.cpp in place of the program's src/files/read_at.cpp.
#pragma once

#include <cstdint>

// From now on the bytes first to last (inclusive) of every record file cannot
// be read: a read starting among them fails, and one reaching them from below
// stops short in front of them; bytes above last read as usual. A negative
// first turns this off.
void FailRecordReadsForTest(std::int64_t first, std::int64_t last);
// Every byte from offset on cannot be read, as if the file were cut short there.
void FailRecordReadsAtForTest(std::int64_t offset);
