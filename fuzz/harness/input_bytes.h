#pragma once
// The fuzzer's input taken apart from the front, one field after another.
// Past the end every field is zero or empty, so any input is a valid one.

#include <cstddef>
#include <cstdint>
#include <string_view>

struct InputBytes {
  std::string_view rest;

  InputBytes(const std::uint8_t* data, std::size_t size) : rest(reinterpret_cast<const char*>(data), size) {}

  std::uint8_t Byte() {
    if (rest.empty()) return 0;
    const auto byte = static_cast<std::uint8_t>(rest.front());
    rest.remove_prefix(1);
    return byte;
  }
  std::uint16_t Number16() {
    const std::uint8_t high = Byte();
    return static_cast<std::uint16_t>(high << 8 | Byte());
  }
  // The next count bytes, fewer when the input ends first.
  std::string_view Bytes(std::size_t count) {
    const std::string_view taken = rest.substr(0, count);
    rest.remove_prefix(taken.size());
    return taken;
  }
  // A length byte (taken modulo limit + 1), then that many bytes.
  std::string_view Text(std::size_t limit) { return Bytes(Byte() % (limit + 1)); }
};
