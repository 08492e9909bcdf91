#include "autologin/find_caller.h"

#include "phone/normalize_phone.h"
#include "autologin/safe_login_text.h"
#include "autologin/user_record_fields.h"
#include "console/console.h"
#include "files/user_records.h"
#include "program/context.h"
#include "program/end_program.h"

namespace {

void ShowLine(const ShortText& label, const ShortText& value) {
  WriteText(label);
  WriteText(value);
  WriteLineEnd();
}

void ShowMatch(const MatchedUser& user) {
  ShowLine("Name: ", user.Name);
  ShowLine("Location: ", user.Location);
  ShowLine("Alias: ", user.Alias);
  ShowLine("Phone: ", user.Phone);
  ShowLine("Password: <not displayed>", "");
}

// The first record, in file order, whose Phone normalises to number. A short
// fragment or a failed read ends the search without a match.
bool SearchRecords(UserRecords& records, const ShortText& number, MatchedUser& user) {
  const unsigned char* first = nullptr;
  long count = 0;
  while (NextUserRecords(records, first, count)) {
    const unsigned char* end = first + count * kUserRecordBytes;
    for (const unsigned char* record = first; (record = FirstPossibleMatch(record, end, number)) != nullptr;
         record += kUserRecordBytes) {
      MatchedUser fields = TakeUserFields(record);
      NormalizePhone(fields.Phone);
      if (fields.Phone == number) {
        user = fields;
        return true;
      }
    }
  }
  return false;
}

void ReplaceSpaces(ShortText& text) {
  ShortText replaced;
  for (int i = 1; i <= text.Length(); ++i) replaced.Append(text.At(i) == ' ' ? ';' : text.At(i));
  text = replaced;
}

}  // namespace

void FindCaller() {
  MatchedUser& user = program.matchedUser;
  user = MatchedUser{};
  // Exactly these bytes: the mailer saw no number, so the user file is not touched.
  if (program.CallerNumber == ShortText("unavailable.")) return;

  UserRecords records;
  if (!OpenUserRecords(records, program.settings.UserFile)) {
    FailAndExit({"Cannot open ", program.settings.UserFile, " for input!"}, exit_code::kFailure, Bell::Sound);
  }
  NormalizePhone(program.CallerNumber);
  // A number without digits matches no record, so none is read.
  if (!program.CallerNumber.Empty() && SearchRecords(records, program.CallerNumber, user)) {
    ShowMatch(user);
    // Judged as the record holds it: ";" is not safe, the space is.
    user.NameIsSafe = IsSafeLoginName(user.Name);
  }
  CloseUserRecords(records);  // only read, so a failing close loses nothing
  ReplaceSpaces(user.Name);
}
