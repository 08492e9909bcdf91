#include "config/setting_line.h"

#include "phone/normalize_phone.h"
#include "program/context.h"
#include "program/end_program.h"
#include "program/settings.h"
#include "text/upper_text.h"

namespace {

// How a text keyword's value is taken from the words after the keyword.
enum class ValueRule {
  FirstWord,        // up to the first space; the rest is ignored
  FirstWordDigits,  // the first word, reduced to its digits
  RestOfLine,       // everything left, inner and trailing spaces included
};

struct TextKeyword {
  const char* text;  // the keyword with the space that must follow it
  ShortText Settings::*field;
  ValueRule rule;
};

// In the order a line is tested against them; the first that matches decides.
constexpr TextKeyword kTextKeywords[] = {
    {"LOGFILE ", &Settings::LogFile, ValueRule::FirstWord},
    {"USERBBS ", &Settings::UserFile, ValueRule::FirstWord},
    {"OUTPUT ", &Settings::OutputFile, ValueRule::FirstWord},
    {"AREACODE ", &Settings::AreaCode, ValueRule::FirstWordDigits},
    {"MODEMSTRING ", &Settings::ModemString, ValueRule::RestOfLine},
    {"LOADMAX ", &Settings::LoadCommand, ValueRule::RestOfLine},
    {"BATCH ", &Settings::BatchFile, ValueRule::FirstWord},
};

const ShortText kAllowPassword = "ALLOWPASSWORD ";
const ShortText kDisableAutologin = "DISABLE_AUTOLOGIN ";

// Only the space counts; a TAB is an ordinary character.
void RemoveLeadingSpaces(ShortText& text) {
  int spaces = 0;
  while (spaces < text.Length() && text.At(spaces + 1) == ' ') ++spaces;
  text.Delete(1, spaces);
}

bool StartsWith(const ShortText& line, const ShortText& keyword) {
  return Copy(line, 1, keyword.Length()) == keyword;
}

// What follows the keyword at the start of the line, without leading spaces.
ShortText AfterKeyword(const ShortText& line, const ShortText& keyword) {
  ShortText rest = Copy(line, keyword.Length() + 1, ShortText::kMaxLength);
  RemoveLeadingSpaces(rest);
  return rest;
}

ShortText FirstWord(const ShortText& text) {
  const int space = Position(" ", text);
  return space == 0 ? text : Copy(text, 1, space - 1);
}

// YES anywhere in the line wins over NO anywhere in it; a line with neither
// ends the run.
bool YesOrNo(const ShortText& line, const ShortText& failure) {
  if (Position("YES", line) > 0) return true;
  if (Position("NO", line) > 0) return false;
  FailAndExit({failure}, exit_code::kFailure, Bell::Sound);
}

void TakeTextValue(const TextKeyword& keyword, const ShortText& line) {
  const ShortText rest = AfterKeyword(line, keyword.text);
  ShortText& field = program.settings.*keyword.field;
  switch (keyword.rule) {
    case ValueRule::FirstWord:
      field = FirstWord(rest);
      break;
    case ValueRule::FirstWordDigits:
      field = FirstWord(rest);
      NormalizePhone(field, program.settings.AreaCode);
      break;
    case ValueRule::RestOfLine:
      field = rest;
      break;
  }
}

}  // namespace

void TakeSettingLine(const ShortText& asRead) {
  ShortText line = UpperText(asRead);
  RemoveLeadingSpaces(line);

  for (const TextKeyword& keyword : kTextKeywords) {
    if (StartsWith(line, keyword.text)) {
      TakeTextValue(keyword, line);
      return;
    }
  }
  if (StartsWith(line, kAllowPassword)) {
    program.settings.AllowPassword = YesOrNo(line, "No AllowPassword keyword in config file!");
  } else if (Position(kDisableAutologin, line) > 0) {
    program.settings.DisableAutologin = YesOrNo(line, "No DISABLE_AUTOLOGIN keyword in config file!");
  }
}
