// The sanitizer runtime's options for a program a test runs.
#pragma once

#include <cstdlib>
#include <string>

namespace e2e {

// "ASAN_OPTIONS=..." as the test run has it, with `extra` added at its end.
inline std::string AsanOptionsWith(const std::string& extra) {
  const char* options = std::getenv("ASAN_OPTIONS");
  return "ASAN_OPTIONS=" + std::string(options != nullptr && *options != '\0' ? options + std::string(":") : "") +
         extra;
}

}  // namespace e2e
