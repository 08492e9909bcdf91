#pragma once
// The console: the program's only way to show anything. Text goes to the
// controlling terminal, in PC colours and code page 437 glyphs; with no terminal
// it goes to standard output as plain text. A command-line query shows its
// messages on standard error as a command-line tool's diagnostics. Written
// bytes are held back and reach the screen at a line end, before a colour
// change, after 128 bytes and at the end of the run; each time, a pending
// interrupt is acted on.

#include <cstdint>

#include "console/attribute.h"
#include "text/short_text.h"

enum class ConsoleKind {
  Terminal,    // colour and clear sequences, wraps after the last column, key test
  Plain,       // the same bytes and glyphs, nothing else
  Diagnostic,  // the bytes as they are, each line begun with a fixed text and
               // ended by LF alone; the bell is silent
};

// Opens the controlling terminal (or falls back to standard output), takes the
// start colours and puts the terminal in the run's mode. BreakPending is false
// from the start of the process: an interrupt key pressed since the signals
// were routed is kept.
void PrepareConsole();
// The same on an open descriptor, without touching any terminal mode, and
// BreakPending cleared; used by tests that read back what the console wrote.
void PrepareConsoleOn(int fd, ConsoleKind kind, int columns);
// The console as a command-line tool's diagnostics on fd (standard error):
// every line begins with lineStart (a short text such as "tolva: "), no
// terminal is opened or touched, and BreakPending is cleared.
void PrepareDiagnosticConsole(int fd, const char* lineStart);

void ClearConsole();
void SetForeground(std::uint8_t colour);
void SetBackground(std::uint8_t colour);
void WriteText(const ShortText& text);
void WriteText(unsigned char byte);
void WriteNumber(std::int64_t value);
void WriteLineEnd();
void SoundBell();
// True when a keystroke is waiting; it is not consumed.
bool KeyWaiting();

// The interrupt key: sets BreakPending and nothing else. Safe in a signal handler.
void RaiseBreak();
// Puts the terminal's modes back as they were found, for good. Safe in a
// signal handler.
void RestoreTerminalModes();
// Puts the terminal's modes back while the process is stopped, and applies the
// run's mode again once it goes on in the terminal's foreground. Safe in a
// signal handler.
void SuspendTerminalModes();
void ResumeTerminalModes();

// The exit code of a run that an interrupt ended (exit_code::kInterrupted).
constexpr std::uint8_t kInterruptedExitCode = 255;

// Ends the run: what is held reaches the screen, a pending interrupt writes the
// break echo and turns the code into kInterruptedExitCode, the terminal's modes
// are put back and the process exits. Nothing is cleared and the last colours
// stay.
[[noreturn]] void EndConsoleAndExit(std::uint8_t code);
