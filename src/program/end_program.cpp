/*
 * Shows a failure message on the console and ends the run; both failure calls finish in
 * EndProgram, so none of them returns.
 */
#include "program/end_program.h"

#include "console/console.h"

void FailAndExit(std::initializer_list<ShortText> message, std::uint8_t code, Bell bell) {
  if (bell == Bell::Sound) SoundBell();
  for (const ShortText& piece : message) WriteText(piece);
  WriteLineEnd();
  EndProgram(code);
}

void FailAndExitWithText(std::string_view message, std::uint8_t code, Bell bell) {
  if (bell == Bell::Sound) SoundBell();
  // A ShortText holds at most kMaxLength bytes, so a longer message goes out in slices; an empty
  // one leaves just the line end.
  for (std::size_t at = 0; at < message.size(); at += ShortText::kMaxLength) {
    WriteText(ShortText(message.substr(at, ShortText::kMaxLength)));
  }
  WriteLineEnd();
  EndProgram(code);
}

void EndProgram(std::uint8_t code) { EndConsoleAndExit(code); }
