/*
 * Hands the text straight to descriptor 1, with no buffer here.
 */
#include "files/standard_output.h"

#include <unistd.h>

#include "files/file_calls.h"

bool WriteStandardOutput(std::string_view text) {
  return WriteAllBytes(STDOUT_FILENO, text.data(), static_cast<long>(text.size()));
}
