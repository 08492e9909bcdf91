// What the end-to-end tests of Tolva share about its runs. Header-only: it
// names TOLVA_BINARY, which only the test executables are given.
#pragma once

#include <cstdlib>
#include <string>

#include "harness/pty_run.h"

namespace e2e {

#ifdef TOLVA_BINARY
// Runs "tolva tolva.cfg" in dir, with nothing done while it runs.
inline RunResult RunTolvaIn(const TempDir& dir) {
  RunOptions options;
  options.argv = {TOLVA_BINARY, "tolva.cfg"};
  options.cwd = dir.Path();
  return RunInPty(options);
}
#endif

// The last row the run wrote on.
inline std::string LastRow(const RunResult& result) {
  for (int row = static_cast<int>(result.screen.size()) - 1; row >= 0; --row) {
    if (!result.RowText(row).empty()) return result.RowText(row);
  }
  return "";
}

// ASAN_OPTIONS for a run with the fault shim preloaded: the sanitizer runtime
// insists on coming first among the libraries unless told otherwise; the
// preloaded library hands every call on to it.
inline std::string ShimAsanOptions() {
  const char* options = std::getenv("ASAN_OPTIONS");
  return "ASAN_OPTIONS=" + std::string(options != nullptr && *options != '\0' ? options + std::string(":") : "") +
         "verify_asan_link_order=0";
}

}  // namespace e2e
