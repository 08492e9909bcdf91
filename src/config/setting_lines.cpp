#include "config/setting_lines.h"

#include <string>

#include "config/flag_settings.h"
#include "config/text_settings.h"
#include "files/resolve_path.h"
#include "program/context.h"
#include "program/end_program.h"
#include "program/settings.h"

namespace {

struct RefusedByte {
  char byte;
  const char* said;  // as the refusal names it
};

// Bytes a line of the output cannot carry: a line feed would end it early,
// and a NUL is lost on the way into a shell variable.
constexpr RefusedByte kRefusedBytes[] = {
    {'\n', " value holds a line feed"},
    {'\0', " value holds a NUL byte"},
};

std::string ValueOf(const TextSetting& text) {
  const ShortText& value = program.settings.*text.field;
  std::string path;
  // A name that names no file cannot be resolved; the run fails to open it.
  if (text.namesFile && ResolvePath(value.View(), path)) return path;
  return std::string(value.View());
}

void AddLine(std::string& lines, const char* name, const std::string& value) {
  for (const RefusedByte& refused : kRefusedBytes) {
    if (value.find(refused.byte) != std::string::npos) {
      FailAndExit({"the ", name, refused.said}, exit_code::kFailure, Bell::Silent);
    }
  }
  lines.append(name).append("=").append(value).append("\n");
}

}  // namespace

std::string SettingLines() {
  std::string lines;
  for (const TextSetting& text : kTextSettings) AddLine(lines, text.keyword, ValueOf(text));
  for (const FlagSetting& flag : kFlagSettings)
    AddLine(lines, flag.keyword, program.settings.*flag.field ? "YES" : "NO");
  return lines;
}
