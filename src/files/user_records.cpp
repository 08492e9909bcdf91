#include "files/user_records.h"

bool OpenUserRecords(UserRecords& records, const ShortText& name) {
  records.nextOffset = 0;
  records.ended = false;
  return OpenRecordInput(records.input, name);
}

bool NextUserRecords(UserRecords& records, const unsigned char*& first, long& count) {
  if (records.ended) return false;
  const long got =
      ReadRecordBytes(records.input, records.nextOffset, records.chunk, kUserRecordsPerChunk * kUserRecordBytes);
  // A read that stops short keeps its whole records; the next read starts at
  // the first byte not handed out, so a failure or a fragment there ends the
  // records exactly where one-record reads would.
  count = got > 0 ? got / kUserRecordBytes : 0;
  if (count == 0) {
    records.ended = true;
    return false;
  }
  first = records.chunk;
  records.nextOffset += count * kUserRecordBytes;
  return true;
}

void CloseUserRecords(UserRecords& records) { CloseRecordInput(records.input); }
