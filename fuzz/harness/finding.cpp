/*
 * Reports a broken property on stderr and aborts, and turns raw bytes into printable text for such
 * reports.
 */
#include "harness/finding.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void Finding(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::fputs("FINDING: ", stderr);
  std::vfprintf(stderr, format, arguments);
  std::fputc('\n', stderr);
  va_end(arguments);
  std::abort();
}

std::string Quoted(std::string_view bytes) {
  std::string quoted = "\"";
  for (const char c : bytes) {
    // Unsigned, so that byte 200 prints as \xC8 and not as a sign-extended negative number.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte < 127 && byte != '"' && byte != '\\') {
      quoted += c;
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      quoted += escape;
    }
  }
  return quoted + "\"";
}
