// The batch line from a user record with any Name and Password: the record is
// looked up as the run does it (FindCaller), the LoginParameter is made and put
// in front of the first "-" of any LOADMAX. No byte a shell or command
// interpreter gives a meaning to may come into the line from the record, the
// line is never longer than 255, and it is exactly the command with "-j", the
// Name (";" for its spaces) and ";y;" and the Password, each only when all its
// bytes are safe, and a space inserted.
//
// The input: a flags byte (bit 0: passwords allowed), the record's 31 bytes of
// Name and 16 bytes of Password, and the LOADMAX.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "autologin/find_caller.h"
#include "autologin/login_parameter.h"
#include "autologin/user_record_fields.h"
#include "files/user_record_layout.h"
#include "harness/ended_run.h"
#include "harness/finding.h"
#include "harness/input_bytes.h"
#include "harness/memory_file.h"
#include "harness/safe_bytes.h"
#include "program/context.h"

namespace {

const ShortText kNumber = "5551234";

MemoryFile g_users;

// The parameter built from the record's fields as they stand in it.
std::string ExpectedParameter(std::string_view name, std::string_view password, bool allowPassword) {
  std::string parameter = "-j";
  if (AllSafe(name, true)) {
    for (const char c : name) parameter += c == ' ' ? ';' : c;
    if (allowPassword && !password.empty() && password.front() == '!' && AllSafe(password.substr(1), false)) {
      parameter += ";y;";
      parameter += password;
    }
  }
  return parameter + " ";
}

// Every byte between "-j" and the closing space came from the record: each is
// safe, or a ";" (for a space, or around the "y"), or the "!" that opens the
// password.
void CheckParameterBytes(std::string_view parameter) {
  if (parameter.substr(0, 2) != "-j" || parameter.back() != ' ') {
    Finding("the parameter %s is not \"-j\"...\" \"", Quoted(parameter).c_str());
  }
  const std::string_view carried = parameter.substr(2, parameter.size() - 3);
  const std::size_t yes = carried.find(";y;!");
  for (std::size_t at = 0; at < carried.size(); ++at) {
    const auto byte = static_cast<unsigned char>(carried[at]);
    if (SafeByte(byte, false) || byte == ';' || (byte == '!' && yes != std::string_view::npos && at == yes + 3)) {
      continue;
    }
    Finding("the parameter %s carries the unsafe byte 0x%02X", Quoted(parameter).c_str(), byte);
  }
}

// A record whose Phone holds the number the lookup is given.
void MakeRecord(std::string_view nameField, std::string_view passwordField, unsigned char* record) {
  std::memset(record, 0, kUserRecordBytes);
  std::memcpy(record + kUserName.offset, nameField.data(), nameField.size());
  std::memcpy(record + kUserPhone.offset, kNumber.Data(), static_cast<std::size_t>(kNumber.Length()));
  std::memcpy(record + kUserPassword.offset, passwordField.data(), passwordField.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InputBytes input(data, size);
  const bool allowPassword = (input.Byte() & 1) != 0;
  const std::string_view nameField = input.Bytes(static_cast<std::size_t>(kUserName.length));
  const std::string_view passwordField = input.Bytes(static_cast<std::size_t>(kUserPassword.length));
  const ShortText loadCommand(input.rest);
  const int firstDash = Position("-", loadCommand);
  // Without a "-" the run fails before any line is made.
  if (firstDash == 0) return 0;

  unsigned char record[kUserRecordBytes];
  MakeRecord(nameField, passwordField, record);
  FillMemoryFile(g_users, 0, std::string_view(reinterpret_cast<const char*>(record), sizeof record));
  program = ProgramContext{};
  program.settings.UserFile = g_users.path;
  program.settings.AllowPassword = allowPassword;
  program.CallerNumber = kNumber;
  EndedRun ended;
  if (!RunPhase(FindCaller, ended)) {
    Finding("the lookup ended the run with code %d: %s", ended.code, Quoted(ended.message).c_str());
  }
  if (!(program.matchedUser.Phone == kNumber)) Finding("the record did not match");

  const ShortText parameter = LoginParameter(program.matchedUser, allowPassword);
  CheckParameterBytes(parameter.View());
  ShortText line = loadCommand;
  line.Insert(parameter, firstDash);
  if (line.Length() > ShortText::kMaxLength) Finding("the line has %d characters", line.Length());

  const MatchedUser asHeld = TakeUserFields(record);
  const std::string expectedParameter = ExpectedParameter(asHeld.Name.View(), asHeld.Password.View(), allowPassword);
  const std::string_view command = loadCommand.View();
  const std::size_t dash = static_cast<std::size_t>(firstDash - 1);
  const std::string expectedLine =
      (std::string(command.substr(0, dash)) + expectedParameter + std::string(command.substr(dash)))
          .substr(0, ShortText::kMaxLength);
  if (line.View() != expectedLine) {
    Finding("the line is %s, not %s", Quoted(line.View()).c_str(), Quoted(expectedLine).c_str());
  }
  return 0;
}
