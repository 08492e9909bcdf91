#include "console/console.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "console/cp437.h"
#include "console/terminal.h"
#include "files/file_calls.h"
#include "text/characters.h"

namespace {

constexpr int kHoldLimit = 128;  // written bytes held before they must reach the screen
constexpr unsigned char kBell = 7, kBackspace = 8;

struct ConsoleState {
  int fd = STDOUT_FILENO;
  ConsoleKind kind = ConsoleKind::Plain;
  bool keyTest = false;        // KeyWaiting looks at fd, a terminal
  const char* lineStart = "";  // Diagnostic: what begins each line
  int lineStartLength = 0;
  int columns = 80;
  int column = 0;
  bool columnKnown = false;  // from the first clear on
  Attribute current;         // StartAttribute until a colour is set
  Attribute sent;            // what the terminal shows text in now
  int heldBytes = 0;         // written bytes held since they last reached the screen
  // Each held byte takes at most a colour sequence, a 3-byte glyph and a wrap.
  char held[kHoldLimit * 32];
  int heldLength = 0;
};

ConsoleState g_console;
volatile std::sig_atomic_t g_breakPending = 0;

// Bytes reach the screen through the file layer's write loop. Bytes it cannot
// write are dropped and the console goes on: a reader that has gone (SIGPIPE
// is ignored), a full disk, a closed descriptor.
void Show(const char* bytes, int count) { static_cast<void>(WriteAllBytes(g_console.fd, bytes, count)); }

void Hold(const char* bytes, int count) {
  std::memcpy(g_console.held + g_console.heldLength, bytes, static_cast<size_t>(count));
  g_console.heldLength += count;
}

// The colours of what follows, sent only when they differ from those in force.
void HoldColours() {
  if (g_console.kind != ConsoleKind::Terminal || g_console.current == g_console.sent) return;
  char sequence[24];
  Hold(sequence, AnsiSequence(g_console.current, sequence));
  g_console.sent = g_console.current;
}

// Writes the break echo when an interrupt is pending; true when it did.
bool ActOnPendingBreak() {
  if (!g_breakPending) return false;
  g_breakPending = 0;
  if (g_console.keyTest) DiscardInput(g_console.fd);
  // Nothing is held here: the echo follows what has just reached the screen.
  HoldColours();
  Hold("^C\r\n", 4);
  Show(g_console.held, g_console.heldLength);
  g_console.heldLength = 0;
  g_console.column = 0;
  return true;
}

// Held bytes reach the screen in one write; then the break check runs.
void Release() {
  if (g_console.heldLength == 0 && g_console.heldBytes == 0) return;
  Show(g_console.held, g_console.heldLength);
  g_console.heldLength = 0;
  g_console.heldBytes = 0;
  if (ActOnPendingBreak()) EndConsoleAndExit(kInterruptedExitCode);
}

// A diagnostic goes out byte for byte, each line begun with its line start.
void PutAsItIs(unsigned char byte) {
  if (g_console.column == 0) Hold(g_console.lineStart, g_console.lineStartLength);
  const char raw = static_cast<char>(byte);
  Hold(&raw, 1);
  g_console.column = byte == kLineFeed ? 0 : g_console.column + 1;
}

void PutOnScreen(unsigned char byte) {
  switch (byte) {
    case kBell:
      Hold("\a", 1);
      break;
    case kBackspace:
      if (g_console.column > 0) {
        Hold("\b", 1);
        --g_console.column;
      }
      break;
    case kCarriageReturn:
      Hold("\r", 1);
      g_console.column = 0;
      break;
    case kLineFeed:
      HoldColours();  // a scrolled-in row takes the current colours
      Hold("\n", 1);
      break;
    default: {
      HoldColours();
      const std::string_view glyph = Cp437Glyph(byte);
      Hold(glyph.data(), static_cast<int>(glyph.size()));
      ++g_console.column;
      // Terminals defer the wrap at the last column; the cursor must be on the
      // next row at once.
      if (g_console.column >= g_console.columns) {
        if (g_console.kind == ConsoleKind::Terminal && g_console.columnKnown) Hold("\r\n", 2);
        g_console.column = 0;
      }
    }
  }
}

void Put(unsigned char byte) {
  if (g_console.kind == ConsoleKind::Diagnostic) {
    PutAsItIs(byte);
  } else {
    PutOnScreen(byte);
  }
  if (++g_console.heldBytes >= kHoldLimit) Release();
}

// The console on fd, from its start colours; BreakPending is left as it is.
void SetUpConsole(int fd, ConsoleKind kind, int columns) {
  g_console.fd = fd;
  g_console.kind = kind;
  g_console.columns = columns > 0 ? columns : 80;
  g_console.column = 0;
  g_console.columnKnown = false;
  g_console.current = Attribute{};
  g_console.sent = Attribute{};
  g_console.heldBytes = 0;
  g_console.heldLength = 0;
  g_console.keyTest = kind == ConsoleKind::Terminal;
}

}  // namespace

void PrepareConsoleOn(int fd, ConsoleKind kind, int columns) {
  SetUpConsole(fd, kind, columns);
  g_breakPending = 0;
}

void PrepareDiagnosticConsole(int fd, const char* lineStart) {
  PrepareConsoleOn(fd, ConsoleKind::Diagnostic, 0);
  // Each held byte has room for at most 31 more bytes.
  constexpr std::size_t kLongestLineStart = 31;
  g_console.lineStart = lineStart;
  g_console.lineStartLength = static_cast<int>(std::min(std::strlen(lineStart), kLongestLineStart));
}

void PrepareConsole() {
  const TerminalHandle terminal = OpenTerminal();
  if (terminal.fd < 0) {
    SetUpConsole(STDOUT_FILENO, ConsoleKind::Plain, 80);
    return;
  }
  SetUpConsole(terminal.fd, ConsoleKind::Terminal, terminal.columns);
}

void ClearConsole() {
  Release();
  g_console.column = 0;
  g_console.columnKnown = true;
  if (g_console.kind != ConsoleKind::Terminal) return;
  char sequence[24];
  const int length = AnsiSequence(g_console.current, sequence);
  Show(sequence, length);
  Show("\x1b[2J\x1b[H", 7);
  g_console.sent = g_console.current;
}

void SetForeground(std::uint8_t colour) {
  Release();
  g_console.current = WithForeground(g_console.current, colour);
}

void SetBackground(std::uint8_t colour) {
  Release();
  g_console.current = WithBackground(g_console.current, colour);
}

void WriteText(const ShortText& text) {
  for (int i = 1; i <= text.Length(); ++i) Put(text.At(i));
}

void WriteText(unsigned char byte) { Put(byte); }

void WriteNumber(std::int64_t value) { WriteText(NumberText(value)); }

void WriteLineEnd() {
  if (g_console.kind != ConsoleKind::Diagnostic) Put(kCarriageReturn);
  Put(kLineFeed);
  Release();
}

void SoundBell() {
  if (g_console.kind != ConsoleKind::Diagnostic) Put(kBell);
}

bool KeyWaiting() { return g_console.keyTest && InputWaiting(g_console.fd); }

void RaiseBreak() { g_breakPending = 1; }

void RestoreTerminalModes() { RestoreSavedModes(); }

void SuspendTerminalModes() { SuspendRunMode(); }

void ResumeTerminalModes() { ResumeRunMode(); }

void EndConsoleAndExit(std::uint8_t code) {
  Release();
  if (ActOnPendingBreak()) code = kInterruptedExitCode;
  RestoreSavedModes();
  std::exit(code);
}
