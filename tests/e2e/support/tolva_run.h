// The built program run on a pseudo-terminal in a test's directory, and what
// its screen ended with. Shared by the end-to-end tests.
#pragma once

#include <string>

#include "harness/pty_run.h"

namespace e2e {

// The options that run the built program in dir with one argument, the
// configuration file's name as a user types it.
inline RunOptions TolvaIn(const TempDir& dir, const std::string& argument = "tolva.cfg") {
  RunOptions options;
  options.argv = {TOLVA_BINARY, argument};
  options.cwd = dir.Path();
  return options;
}

inline RunResult RunTolva(const TempDir& dir, const std::string& argument = "tolva.cfg") {
  return RunInPty(TolvaIn(dir, argument));
}

// The same run as the unprivileged user nobody (65534), for whom the mode
// bits count; the test must run as root.
inline RunOptions TolvaAsNobodyIn(const TempDir& dir) {
  RunOptions options = TolvaIn(dir);
  options.argv.insert(options.argv.begin(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  return options;
}

// The last row the run wrote on; "" for an empty screen.
inline std::string LastRow(const RunResult& result) {
  for (int row = static_cast<int>(result.screen.size()) - 1; row >= 0; --row) {
    if (!result.RowText(row).empty()) return result.RowText(row);
  }
  return "";
}

}  // namespace e2e
