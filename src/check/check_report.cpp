/*
 * Writes the lines of the check and remembers, in two counters of the process, whether a problem
 * was reported or a line was lost. CheckStatus turns both into the exit status, so it has to be
 * asked after the last report.
 */
#include "check/check_report.h"

#include <cstdio>

#include "files/standard_output.h"

namespace {

int g_problems = 0;
bool g_unwritten = false;

void Report(std::string_view kind, std::string_view text) {
  std::string line(kind);
  line.append(": ").append(text).append("\n");
  if (!WriteStandardOutput(line)) g_unwritten = true;
}

}  // namespace

void ReportOk(std::string_view text) { Report("ok", text); }

void ReportNote(std::string_view text) { Report("note", text); }

void ReportProblem(std::string_view text) {
  ++g_problems;
  Report("problem", text);
}

int CheckStatus() { return g_problems == 0 && !g_unwritten ? 0 : 1; }

// An LF (10) becomes ^J, as 10 + 64 is "J", and byte 200 becomes \xC8, so a path cannot break a
// line of the report.
std::string ShownPath(std::string_view bytes) {
  std::string shown;
  for (const char character : bytes) {
    const auto byte = static_cast<unsigned char>(character);
    if (byte < 32) {
      shown += '^';
      shown += static_cast<char>(byte + 64);
    } else if (byte >= 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      shown += hex;
    } else {
      shown += character;
    }
  }
  return shown;
}

std::string Shown(std::string_view bytes) {
  std::string shown = "\"";
  shown.append(ShownPath(bytes)).append("\"");
  return shown;
}
