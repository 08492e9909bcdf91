#include "config/read_settings.h"

#include "config/config_line_reader.h"
#include "config/setting_line.h"
#include "config/text_settings.h"
#include "files/text_input.h"
#include "program/context.h"
#include "program/end_program.h"
#include "program/settings.h"

namespace {

// Tested after the whole file, in this order; only the first missing one is
// reported, by its keyword.
constexpr ShortText Settings::*kRequiredValues[] = {
    &Settings::LogFile,     &Settings::OutputFile, &Settings::LoadCommand, &Settings::BatchFile,
    &Settings::ModemString, &Settings::AreaCode,   &Settings::UserFile,
};

const char* KeywordOf(ShortText Settings::*field) {
  for (const TextSetting& setting : kTextSettings) {
    if (setting.field == field) return setting.keyword;
  }
  return "";
}

void EmptyTextSettings() {
  for (const TextSetting& setting : kTextSettings) (program.settings.*setting.field).Clear();
}

}  // namespace

void ReadSettings() {
  const char* path = program.configArgument;
  if (path == nullptr) {
    FailAndExit({"No config file path/name entered on command line!"}, exit_code::kNoArgument, Bell::Sound);
  }

  TextInput input;
  if (!OpenTextInput(input, path)) {
    FailAndExit({"Cannot open ", path, " from command line!"}, exit_code::kCannotOpen, Bell::Sound);
  }
  EmptyTextSettings();

  // The end test comes after each line, so an empty file is one empty line.
  ShortText line;
  do {
    ReadConfigLine(input, line);
    // Only a ";" in the very first column makes a comment.
    if (!line.Empty() && line.At(1) != ';') TakeSettingLine(line);
  } while (!ConfigInputEnded(input));
  CloseTextInput(input);

  for (ShortText Settings::*required : kRequiredValues) {
    if ((program.settings.*required).Empty()) {
      FailAndExit({"No ", KeywordOf(required), " keyword in the logfile!"}, exit_code::kFailure, Bell::Sound);
    }
  }
}
