#pragma once
// Reading a file of fixed-size records (the mailer log as 1-byte records, the
// user file as 240-byte ones) by offset. The file is opened for reading only;
// anything but a regular file or a character device is refused at once.
// Sizes and offsets are 64-bit.

#include <cstdint>

#include "text/short_text.h"

struct RecordInput {
  int fd = -1;
};

// Opens the file a configuration value names (see ResolvePath).
bool OpenRecordInput(RecordInput& input, const ShortText& name);
// The file's length in bytes; false when it cannot be told.
bool RecordInputSize(const RecordInput& input, std::int64_t& size);
// Makes offset the place of the next read, as lseek does: false for a negative
// offset (or a device that cannot be positioned); the end of the file and
// beyond are places like any other.
bool SeekRecordInput(const RecordInput& input, std::int64_t offset);
// Reads up to count bytes from offset; gives the number read (0 at the end of
// the file), or -1 when the read failed or the offset is negative.
long ReadRecordBytes(const RecordInput& input, std::int64_t offset, void* bytes, long count);
void CloseRecordInput(RecordInput& input);
