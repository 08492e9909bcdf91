#include "config/read_settings.h"

#include <string>

#include "config/config_line_reader.h"
#include "config/setting_line.h"
#include "config/text_settings.h"
#include "files/text_input.h"
#include "program/context.h"
#include "program/end_program.h"
#include "program/settings.h"

namespace {

// The longest message: "Cannot open ", a path of 255 bytes, " from command line!".
constexpr std::size_t kMostFailureBytes = 300;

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

bool ReadSettingsReporting(std::string& failure, std::uint8_t& failureCode) {
  const char* path = program.configArgument;
  if (path == nullptr) {
    failure = "No config file path/name entered on command line!";
    failureCode = exit_code::kNoArgument;
    return false;
  }

  TextInput input;
  if (!OpenTextInput(input, path)) {
    // The path is shown as the console shows any text: its first 255 bytes.
    failure = "Cannot open " + std::string(ShortText(path).View()) + " from command line!";
    failureCode = exit_code::kCannotOpen;
    return false;
  }
  EmptyTextSettings();

  // The end test comes after each line, so an empty file is one empty line.
  ShortText line;
  ShortText refused;
  do {
    ReadConfigLine(input, line);
    // Only a ";" in the very first column makes a comment.
    if (!line.Empty() && line.At(1) != ';' && !TakeSettingLine(line, refused)) {
      CloseTextInput(input);
      failure = refused.View();
      failureCode = exit_code::kFailure;
      return false;
    }
  } while (!ConfigInputEnded(input));
  CloseTextInput(input);

  for (ShortText Settings::*required : kRequiredValues) {
    if ((program.settings.*required).Empty()) {
      failure = std::string("No ") + KeywordOf(required) + " keyword in the logfile!";
      failureCode = exit_code::kFailure;
      return false;
    }
  }
  return true;
}

void ReadSettings() {
  // The message is copied out of the string, which is gone before the run
  // ends: a build that leaves the phase by a jump runs no destructor.
  char message[kMostFailureBytes];
  std::size_t length = 0;
  std::uint8_t failureCode = exit_code::kSuccess;
  {
    std::string failure;
    if (ReadSettingsReporting(failure, failureCode)) return;
    length = failure.copy(message, sizeof message);
  }
  FailAndExitWithText({message, length}, failureCode, Bell::Sound);
}
