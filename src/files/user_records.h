#pragma once
// Reading the BBS user file record by record, in file order, a chunk of whole
// records at a time. A record is handed out only when all its bytes were
// read: a short fragment at the end is never handed out, and a read that fails
// ends the records at the one it hits.

#include <cstdint>

#include "files/record_input.h"
#include "text/short_text.h"

constexpr long kUserRecordBytes = 240;
constexpr long kUserRecordsPerChunk = 512;  // 120 KiB: few reads, still in cache

struct UserRecords {
  RecordInput input;
  std::int64_t nextOffset = 0;  // of the first record not yet handed out
  bool ended = false;
  // Page-aligned: the system copies into it measurably faster.
  alignas(4096) unsigned char chunk[kUserRecordsPerChunk * kUserRecordBytes];
};

// Opens the file a configuration value names, for reading only.
bool OpenUserRecords(UserRecords& records, const ShortText& name);
// Hands out the next whole records, in file order, as many as one read
// brought (at least one): count records of 240 bytes each from first on.
// False once the file ends, a short fragment is left or a read fails.
bool NextUserRecords(UserRecords& records, const unsigned char*& first, long& count);
void CloseUserRecords(UserRecords& records);
