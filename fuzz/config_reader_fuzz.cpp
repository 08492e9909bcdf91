// The configuration file reader on arbitrary bytes. The lines the reader gives
// are compared with a plain splitting of the same bytes; ReadSettings then
// reads the file, and whatever it ends with, every value it set must be one a
// configuration line can give: at most 255 characters, upper case, without CR
// or Ctrl-Z, without leading spaces, taken from the file's own bytes; a
// first-word value without spaces, an area code of digits; and a failure must
// be one of the reader's own, with its code.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_line_reader.h"
#include "config/read_settings.h"
#include "files/text_input.h"
#include "harness/ended_run.h"
#include "harness/finding.h"
#include "harness/memory_file.h"
#include "program/context.h"
#include "program/end_program.h"
#include "program/settings.h"
#include "text/characters.h"

namespace {

MemoryFile g_config;

// The file cut into lines: CR, or CR LF, ends a line; Ctrl-Z ends the file;
// each line keeps its first 255 bytes; a file always has one line at least.
std::vector<std::string> PlainLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  do {
    std::string line;
    while (at < bytes.size() && bytes[at] != kCarriageReturn && bytes[at] != kCtrlZ) {
      if (line.size() < static_cast<std::size_t>(ShortText::kMaxLength)) line += bytes[at];
      ++at;
    }
    if (at < bytes.size() && bytes[at] == kCarriageReturn) {
      ++at;
      if (at < bytes.size() && bytes[at] == kLineFeed) ++at;
    }
    lines.push_back(line);
  } while (at < bytes.size() && bytes[at] != kCtrlZ);
  return lines;
}

void CheckLineReader(std::string_view bytes) {
  const std::vector<std::string> expected = PlainLines(bytes);
  TextInput input;
  if (!OpenTextInput(input, g_config.path)) Finding("cannot open %s", g_config.path);
  std::size_t count = 0;
  ShortText line;
  do {
    ReadConfigLine(input, line);
    if (count >= expected.size()) Finding("the reader gives more than the %zu lines of the file", expected.size());
    if (line.View() != expected[count]) {
      Finding("line %zu is %s, not %s", count + 1, Quoted(line.View()).c_str(), Quoted(expected[count]).c_str());
    }
    ++count;
  } while (!ConfigInputEnded(input));
  CloseTextInput(input);
  if (count != expected.size()) Finding("the reader gives %zu lines, the file has %zu", count, expected.size());
}

struct TextValue {
  const char* keyword;
  ShortText Settings::*field;
  bool firstWord;  // the value is the first word after the keyword
};

// In the order the run tests them after the whole file.
constexpr TextValue kTextValues[] = {
    {"LOGFILE", &Settings::LogFile, true},          {"OUTPUT", &Settings::OutputFile, true},
    {"LOADMAX", &Settings::LoadCommand, false},     {"BATCH", &Settings::BatchFile, true},
    {"MODEMSTRING", &Settings::ModemString, false}, {"AREACODE", &Settings::AreaCode, true},
    {"USERBBS", &Settings::UserFile, true},
};

void CheckValue(const TextValue& value, std::string_view upperFile) {
  const std::string_view text = (program.settings.*value.field).View();
  if (text.size() > static_cast<std::size_t>(ShortText::kMaxLength)) {
    Finding("%s has %zu characters", value.keyword, text.size());
  }
  for (const char c : text) {
    if (c >= 'a' && c <= 'z') Finding("%s %s holds lower case", value.keyword, Quoted(text).c_str());
    if (c == kCarriageReturn || c == kCtrlZ) Finding("%s %s holds a line end", value.keyword, Quoted(text).c_str());
    if (value.firstWord && c == ' ') Finding("%s %s holds a space", value.keyword, Quoted(text).c_str());
    if (value.field == &Settings::AreaCode && !IsDigit(static_cast<unsigned char>(c))) {
      Finding("AREACODE %s holds more than digits", Quoted(text).c_str());
    }
  }
  if (!text.empty() && text.front() == ' ') Finding("%s %s starts with a space", value.keyword, Quoted(text).c_str());
  // The area code is made of the digits of a word; every other value is a
  // piece of one line, as the file holds it once upper-cased.
  if (value.field != &Settings::AreaCode && upperFile.find(text) == std::string_view::npos) {
    Finding("%s %s is not in the file", value.keyword, Quoted(text).c_str());
  }
}

// The failure is one of the reader's: a YES/NO line without either, or the
// first required value missing (every one before it present).
void CheckFailure(const EndedRun& ended) {
  if (ended.code != exit_code::kFailure) Finding("the reading ended with code %d", ended.code);
  if (ended.message == "No AllowPassword keyword in config file!" ||
      ended.message == "No DISABLE_AUTOLOGIN keyword in config file!") {
    return;
  }
  for (const TextValue& value : kTextValues) {
    if ((program.settings.*value.field).Empty()) {
      const std::string missing = std::string("No ") + value.keyword + " keyword in the logfile!";
      if (ended.message != missing) {
        Finding("the reading failed with %s while %s is the first missing value", Quoted(ended.message).c_str(),
                value.keyword);
      }
      return;
    }
  }
  Finding("the reading failed with %s while every value is present", Quoted(ended.message).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  FillMemoryFile(g_config, 0, bytes);
  CheckLineReader(bytes);

  std::string upperFile(bytes);
  for (char& c : upperFile) c = static_cast<char>(UpperByte(static_cast<unsigned char>(c)));

  program = ProgramContext{};
  program.configArgument = g_config.path;
  const int configFd = NextFreeDescriptor();
  EndedRun ended;
  const bool read = RunPhase(ReadSettings, ended);
  // A failing line leaves the file open: the run would have ended there.
  if (!read) CloseIfOpen(configFd);

  for (const TextValue& value : kTextValues) CheckValue(value, upperFile);
  if (!read) CheckFailure(ended);
  return 0;
}
