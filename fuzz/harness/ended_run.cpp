// Stands in for src/program/end_program.cpp in the fuzz build.
#include "harness/ended_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include "console/console.h"
#include "program/end_program.h"

namespace {
// Holds a live frame only while g_ended is set, so EndProgram tests g_ended before it jumps here.
std::jmp_buf g_phaseStart;
EndedRun* g_ended = nullptr;  // set while a phase runs
}  // namespace

bool RunPhase(void (*phase)(), EndedRun& ended) {
  ended = EndedRun{};
  g_ended = &ended;
  // setjmp gives 0 on the direct call and 1 when EndProgram jumps back, so this branch is the
  // ended run.
  if (setjmp(g_phaseStart) != 0) {
    g_ended = nullptr;
    return false;
  }
  phase();
  g_ended = nullptr;
  return true;
}

void FailAndExit(std::initializer_list<ShortText> message, std::uint8_t code, Bell bell) {
  if (bell == Bell::Sound) SoundBell();
  for (const ShortText& piece : message) {
    WriteText(piece);
    if (g_ended != nullptr) g_ended->message.append(piece.View());
  }
  WriteLineEnd();
  EndProgram(code);
}

void FailAndExitWithText(std::string_view message, std::uint8_t code, Bell bell) {
  if (bell == Bell::Sound) SoundBell();
  WriteText(ShortText(message.substr(0, ShortText::kMaxLength)));
  if (message.size() > ShortText::kMaxLength) WriteText(ShortText(message.substr(ShortText::kMaxLength)));
  // Recorded whole, however the console text above was split.
  if (g_ended != nullptr) g_ended->message.append(message);
  WriteLineEnd();
  EndProgram(code);
}

void EndProgram(std::uint8_t code) {
  if (g_ended == nullptr) {
    std::fprintf(stderr, "the run ended outside a phase started by RunPhase (code %d)\n", code);
    std::abort();
  }
  g_ended->code = code;
  std::longjmp(g_phaseStart, 1);
}

void CloseIfOpen(int fd) {
  // F_GETFD fails on a number that is not open, so such a number is never passed to close.
  if (fcntl(fd, F_GETFD) >= 0) close(fd);
}

int NextFreeDescriptor() {
  // dup takes the lowest free number, and closing it frees that number again: with 0 to 4 open,
  // this returns 5.
  const int fd = dup(STDERR_FILENO);
  if (fd < 0) {
    std::perror("dup");
    std::abort();
  }
  close(fd);
  return fd;
}
