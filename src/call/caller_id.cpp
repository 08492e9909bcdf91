#include "call/caller_id.h"

namespace {

constexpr std::size_t kMostCallerIdBytes = 40;

bool IsLetterOrDigit(char byte) {
  return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

}  // namespace

std::string ReduceCallerId(std::string_view callerId) {
  std::string number;
  for (char byte : callerId) {
    if (number.size() == kMostCallerIdBytes) break;
    if (IsLetterOrDigit(byte)) number += byte;
  }
  return number;
}
