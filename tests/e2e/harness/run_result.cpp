// What a test reads from a finished run: rows of the screen, single cells,
// and everything at once in readable form for failure messages.
#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

#include "harness/printable.h"
#include "harness/pty_run.h"

namespace e2e {

std::string RunResult::RowText(int row) const {
  // An index off the screen gives "" without a test failure, unlike At().
  if (row < 0 || static_cast<size_t>(row) >= screen.size()) return {};
  return RowTextOf(screen[static_cast<size_t>(row)]);
}

std::string RunResult::ScreenText() const { return ScreenTextOf(screen); }

int RunResult::FindRow(const std::string& text) const {
  for (size_t row = 0; row < screen.size(); ++row) {
    // Each row is searched alone, so text that wraps onto the next row is not found. An empty
    // `text` matches row 0 if the screen has rows.
    if (RowTextOf(screen[row]).find(text) != std::string::npos) {
      return static_cast<int>(row);
    }
  }
  return -1;
}

const Cell& RunResult::At(int row, int column) const {
  // Static, because the caller gets a reference that must outlive this call.
  static const Cell outside;
  // The row is checked before the column, since the column check indexes `screen` with it.
  if (row < 0 || column < 0 || static_cast<size_t>(row) >= screen.size() ||
      static_cast<size_t>(column) >= screen[static_cast<size_t>(row)].size()) {
    ADD_FAILURE() << "cell " << row << "," << column << " is off the screen";
    return outside;
  }
  return screen[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

std::string RunResult::Dump() const {
  std::string out = "--- program run ---\n";
  if (timedOut) out += "timed out and killed\n";
  // A program killed by a signal has exitCode -1, so the signal is shown in its place.
  if (termSignal != 0) {
    out += "ended by signal " + std::to_string(termSignal) + " (" + strsignal(termSignal) + ")\n";
  } else {
    out += "exit code " + std::to_string(exitCode) + "\n";
  }
  out += "steps completed: " + std::to_string(stepsCompleted) + "\n";
  if (!error.empty()) out += "error: " + error + "\n";
  out += "cursor " + std::to_string(cursorRow) + "," + std::to_string(cursorCol) + ", bells " + std::to_string(bells) +
         "\nscreen:\n";
  for (size_t row = 0; row < screen.size(); ++row) {
    char label[24];
    // Numbers are padded to two places to keep the rows aligned: row 3 gives " 3|", row 12 gives
    // "12|".
    std::snprintf(label, sizeof label, "%2zu|", row);
    out += label + RowTextOf(screen[row]) + "\n";
  }
  out += "raw output:\n" + Printable(raw, 6000) + "\n";
  // Captured output that is empty looks the same here as output that was not captured.
  if (!stdoutText.empty()) out += "stdout:\n" + Printable(stdoutText, 2000) + "\n";
  if (!stderrText.empty()) out += "stderr:\n" + Printable(stderrText, 2000) + "\n";
  return out;
}

}  // namespace e2e
