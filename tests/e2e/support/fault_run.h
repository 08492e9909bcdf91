// Runs of the program under the preloaded fault library (tests/fault), and
// the directory listing the fault tests compare. Shared by the end-to-end
// tests that make file calls fail or hold.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "harness/pty_run.h"
#include "support/asan_options.h"

namespace e2e {

// The environment that loads the fault library with the faults (TOLVA_FAULT);
// report names the file the faults made are listed in.
inline std::vector<std::string> FaultEnvironment(const std::string& faults, const std::string& report) {
  // The sanitizer runtime insists on coming first among the libraries unless
  // told otherwise; the preloaded library hands every call on to it.
  return {"LD_PRELOAD=" TOLVA_FAULT_SHIM, "TOLVA_FAULT=" + faults, "TOLVA_FAULT_REPORT=" + report,
          AsanOptionsWith("verify_asan_link_order=0")};
}

// The options that run the program in dir on tolva.cfg with the faults.
inline RunOptions FaultRunIn(const TempDir& dir, const std::string& faults, const std::string& report) {
  RunOptions options;
  options.argv = {TOLVA_FAULT_BINARY, "tolva.cfg"};
  options.cwd = dir.Path();
  options.env = FaultEnvironment(faults, report);
  return options;
}

// The names in a directory, not below it.
inline std::set<std::string> Entries(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) names.insert(entry.path().filename());
  return names;
}

}  // namespace e2e
