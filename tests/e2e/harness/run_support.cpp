// Closing descriptors and recording the problems of a run.
#include "harness/run_support.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

namespace e2e {

void CloseFd(int& fd) {
  if (fd >= 0) {
    close(fd);
    // Makes a second call harmless, as when TerminalLink's destructor follows Finish().
    fd = -1;
  }
}

std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

void AddProblem(RunResult& result, const std::string& message) {
  // Earlier problems are kept: "a" followed by "b" reads "a; b".
  if (!result.error.empty()) result.error += "; ";
  result.error += message;
}

void FailRun(RunResult& result, const std::string& message) {
  AddProblem(result, message);
  ADD_FAILURE() << result.error;
}

}  // namespace e2e
