#include "config/setting_line.h"

#include "config/text_settings.h"
#include "phone/normalize_phone.h"
#include "program/context.h"
#include "program/settings.h"
#include "text/upper_text.h"

namespace {

const ShortText kAllowPassword = "ALLOWPASSWORD ";
const ShortText kDisableAutologin = "DISABLE_AUTOLOGIN ";

// Only the space counts; a TAB is an ordinary character.
void RemoveLeadingSpaces(ShortText& text) {
  int spaces = 0;
  while (spaces < text.Length() && text.At(spaces + 1) == ' ') ++spaces;
  text.Delete(1, spaces);
}

bool StartsWith(const ShortText& line, const ShortText& keyword) { return Copy(line, 1, keyword.Length()) == keyword; }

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
// is refused.
bool YesOrNo(const ShortText& line, bool& flag) {
  if (Position("YES", line) > 0) {
    flag = true;
  } else if (Position("NO", line) > 0) {
    flag = false;
  } else {
    return false;
  }
  return true;
}

void TakeTextValue(const TextSetting& setting, const ShortText& keyword, const ShortText& line, Settings& settings) {
  const ShortText rest = AfterKeyword(line, keyword);
  ShortText& field = settings.*setting.field;
  switch (setting.rule) {
    case ValueRule::FirstWord:
      field = FirstWord(rest);
      break;
    case ValueRule::FirstWordDigits:
      field = FirstWord(rest);
      NormalizePhone(field, settings.AreaCode);
      break;
    case ValueRule::RestOfLine:
      field = rest;
      break;
  }
}

}  // namespace

bool TakeSettingLine(const ShortText& asRead, ShortText& failure) {
  return TakeSettingLineInto(asRead, program.settings, failure);
}

bool TakeSettingLineInto(const ShortText& asRead, Settings& settings, ShortText& failure) {
  ShortText line = UpperText(asRead);
  RemoveLeadingSpaces(line);

  // A keyword holds no space, so at most one of them, with the space that
  // must follow it, begins the line.
  for (const TextSetting& setting : kTextSettings) {
    const ShortText keyword = ShortText(setting.keyword) + " ";
    if (StartsWith(line, keyword)) {
      TakeTextValue(setting, keyword, line, settings);
      return true;
    }
  }
  if (StartsWith(line, kAllowPassword)) {
    if (!YesOrNo(line, settings.AllowPassword)) failure = "No AllowPassword keyword in config file!";
  } else if (Position(kDisableAutologin, line) > 0) {
    if (!YesOrNo(line, settings.DisableAutologin)) failure = "No DISABLE_AUTOLOGIN keyword in config file!";
  }
  return failure.Empty();
}

ShortText SettingLineKeyword(const ShortText& asRead) {
  ShortText line = UpperText(asRead);
  RemoveLeadingSpaces(line);
  for (const TextSetting& setting : kTextSettings) {
    if (StartsWith(line, ShortText(setting.keyword) + " ")) return setting.keyword;
  }
  // The flags' keywords without the space that follows them.
  if (StartsWith(line, kAllowPassword)) return Copy(kAllowPassword, 1, kAllowPassword.Length() - 1);
  if (Position(kDisableAutologin, line) > 0) return Copy(kDisableAutologin, 1, kDisableAutologin.Length() - 1);
  return ShortText();
}
