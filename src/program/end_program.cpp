#include "program/end_program.h"

#include "console/console.h"

void FailAndExit(std::initializer_list<ShortText> message, std::uint8_t code, Bell bell) {
  if (bell == Bell::Sound) SoundBell();
  for (const ShortText& piece : message) WriteText(piece);
  WriteLineEnd();
  EndProgram(code);
}

void EndProgram(std::uint8_t code) { EndConsoleAndExit(code); }
