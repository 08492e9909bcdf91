// The lookup of the caller in the user file (FindCaller, which reads the file
// in chunks of whole records) against a reading of one 240-byte record at a
// time that normalises each record's Phone and compares it with the number,
// with no shortcut: the same record or none, the same fields, the same number
// left behind. The file may have NUL records in front (to carry the records
// across the chunks' borders), a fragment at its end and an unreadable range.
//
// The input: a flags byte (bits 0-1: 1 an unreadable range, 2 unreadable from
// an offset to the end; bit 2: NUL records in front), the range's first byte
// counted from the first record of the input, less 240 (2 bytes), and its
// length (2 bytes), the number of NUL records (2 bytes, when asked for), the
// area code and the caller's number (each a length byte, then its bytes), and
// the records.

#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "../tests/support/unreadable_bytes.h"
#include "autologin/find_caller.h"
#include "autologin/user_record_fields.h"
#include "files/record_input.h"
#include "files/user_records.h"
#include "harness/ended_run.h"
#include "harness/finding.h"
#include "harness/input_bytes.h"
#include "harness/memory_file.h"
#include "harness/safe_bytes.h"
#include "harness/unreadable_range.h"
#include "phone/normalize_phone.h"
#include "program/context.h"
#include "program/matched_user.h"

namespace {

constexpr std::int64_t kNoFailure = -1;
constexpr std::int64_t kRecordBytes = kUserRecordBytes;
// Past the second chunk's border.
constexpr std::int64_t kMostNulRecords = 2 * kUserRecordsPerChunk + 64;

MemoryFile g_users;

struct Case {
  std::int64_t unreadableFirst = kNoFailure;
  std::int64_t unreadableLast = kNoFailure;
  std::int64_t nulRecords = 0;
  ShortText areaCode;
  ShortText callerNumber;
  std::string_view records;
};

Case TakeCase(InputBytes& input) {
  Case c;
  const std::uint8_t flags = input.Byte();
  const std::uint16_t fromRecords = input.Number16();
  const std::uint16_t length = input.Number16();
  if ((flags & 4) != 0) c.nulRecords = input.Number16() % (kMostNulRecords + 1);
  c.areaCode = ShortText(input.Text(8));
  c.callerNumber = ShortText(input.Text(24));
  c.records = input.rest;
  const std::int64_t first = c.nulRecords * kRecordBytes - kRecordBytes + fromRecords;
  const UnreadableRange unreadable = ChooseUnreadable(flags, first, length);
  c.unreadableFirst = unreadable.first;
  c.unreadableLast = unreadable.last;
  return c;
}

bool Unreadable(const Case& c, std::int64_t first, std::int64_t last) {
  return c.unreadableFirst >= 0 && first <= c.unreadableLast && last >= c.unreadableFirst;
}

// Record after record from the start; the first whose Phone normalises to the
// number matches. A record cut short or unreadable ends the search.
bool RecordByRecord(const Case& c, const ShortText& number, MatchedUser& user) {
  const std::int64_t size = c.nulRecords * kRecordBytes + static_cast<std::int64_t>(c.records.size());
  unsigned char record[kRecordBytes];
  for (std::int64_t offset = 0; offset + kRecordBytes <= size; offset += kRecordBytes) {
    if (Unreadable(c, offset, offset + kRecordBytes - 1)) return false;
    if (pread(g_users.fd, record, sizeof record, offset) != kRecordBytes)
      Finding("pread at %lld", static_cast<long long>(offset));
    MatchedUser fields = TakeUserFields(record);
    NormalizePhone(fields.Phone, program.settings.AreaCode);
    if (fields.Phone == number) {
      if (!PhoneMayMatch(record, number)) {
        Finding("PhoneMayMatch rules out the record at %lld, whose Phone %s normalises to the number %s",
                static_cast<long long>(offset), Quoted(TakeUserFields(record).Phone.View()).c_str(),
                Quoted(number.View()).c_str());
      }
      user = fields;
      return true;
    }
  }
  return false;
}

// What the lookup must leave: the matching record's fields, its Name judged
// as the record holds it and then with ";" for its spaces, and the number in
// its normalised form; nothing at all when the mailer saw no number.
void Expected(const Case& c, ShortText& number, MatchedUser& user) {
  user = MatchedUser{};
  number = c.callerNumber;
  if (number == ShortText("unavailable.")) return;
  NormalizePhone(number, program.settings.AreaCode);
  if (number.Empty() || !RecordByRecord(c, number, user)) return;
  const bool safe = AllSafe(user.Name.View(), true);
  ShortText name;
  for (const char ch : user.Name.View()) {
    const auto byte = static_cast<unsigned char>(ch);
    name.Append(byte == ' ' ? static_cast<unsigned char>(';') : byte);
  }
  user.Name = name;
  user.NameIsSafe = safe;
}

void CheckField(const char* what, const ShortText& found, const ShortText& expected) {
  if (!(found == expected)) {
    Finding("%s is %s, record by record %s", what, Quoted(found.View()).c_str(), Quoted(expected.View()).c_str());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InputBytes input(data, size);
  const Case c = TakeCase(input);
  FillMemoryFile(g_users, c.nulRecords * kRecordBytes, c.records);

  program = ProgramContext{};
  // As the configuration leaves it: the digits of its word, normalised.
  ShortText areaCode = c.areaCode;
  NormalizePhone(areaCode, areaCode);
  program.settings.AreaCode = areaCode;
  program.settings.UserFile = g_users.path;
  program.CallerNumber = c.callerNumber;

  ShortText expectedNumber;
  MatchedUser expected;
  Expected(c, expectedNumber, expected);

  FailRecordReadsForTest(c.unreadableFirst, c.unreadableLast);
  EndedRun ended;
  const bool returned = RunPhase(FindCaller, ended);
  FailRecordReadsForTest(kNoFailure, kNoFailure);
  if (!returned) Finding("the lookup ended the run with code %d: %s", ended.code, Quoted(ended.message).c_str());

  const MatchedUser& found = program.matchedUser;
  CheckField("CallerNumber", program.CallerNumber, expectedNumber);
  CheckField("Name", found.Name, expected.Name);
  CheckField("Location", found.Location, expected.Location);
  CheckField("Alias", found.Alias, expected.Alias);
  CheckField("Phone", found.Phone, expected.Phone);
  CheckField("Password", found.Password, expected.Password);
  if (found.NameIsSafe != expected.NameIsSafe) {
    Finding("NameIsSafe is %d for Name %s", found.NameIsSafe, Quoted(found.Name.View()).c_str());
  }
  return 0;
}
