// The reduction of the getty's CALLER_ID (ReduceCallerId) to what the node
// writes after MODEMSTRING: at most 40 bytes, ASCII letters and digits only,
// taken from CALLER_ID in order, and exactly its first 40 such bytes.
//
// The input: CALLER_ID itself.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "harness/finding.h"
#include "call/caller_id.h"

namespace {

constexpr std::size_t kMostBytes = 40;

bool IsAsciiLetterOrDigit(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  return (value >= '0' && value <= '9') || (value >= 'A' && value <= 'Z') || (value >= 'a' && value <= 'z');
}

// True when every byte of part stands in whole, in the same order.
bool IsSubsequence(std::string_view part, std::string_view whole) {
  std::size_t at = 0;
  for (const char byte : whole) {
    if (at < part.size() && part[at] == byte) ++at;
  }
  return at == part.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view callerId(reinterpret_cast<const char*>(data), size);
  const std::string number = ReduceCallerId(callerId);
  if (number.size() > kMostBytes) {
    Finding("CALLER_ID %s gives %zu bytes: %s", Quoted(callerId).c_str(), number.size(), Quoted(number).c_str());
  }
  for (const char byte : number) {
    if (!IsAsciiLetterOrDigit(byte)) {
      Finding("CALLER_ID %s gives %s, which holds 0x%02X", Quoted(callerId).c_str(), Quoted(number).c_str(),
              static_cast<unsigned char>(byte));
    }
  }
  if (!IsSubsequence(number, callerId)) {
    Finding("CALLER_ID %s gives %s, not its bytes in order", Quoted(callerId).c_str(), Quoted(number).c_str());
  }
  std::string expected;
  for (const char byte : callerId) {
    if (expected.size() < kMostBytes && IsAsciiLetterOrDigit(byte)) expected += byte;
  }
  if (number != expected) {
    Finding("CALLER_ID %s gives %s, not its first letters and digits %s", Quoted(callerId).c_str(),
            Quoted(number).c_str(), Quoted(expected).c_str());
  }
  return 0;
}
