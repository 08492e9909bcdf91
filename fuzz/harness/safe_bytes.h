#pragma once
// The bytes that may come from a user record into the batch line, stated
// apart from the program's own test, for the targets to hold it against:
// ASCII letters and digits, . , - _ ' and the bytes 128-255; the space only
// where it is allowed (in a Name).

#include <string_view>

inline bool SafeByte(unsigned char byte, bool spaceAllowed) {
  return byte >= 128 || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
         byte == '.' || byte == ',' || byte == '-' || byte == '_' || byte == '\'' || (spaceAllowed && byte == ' ');
}

inline bool AllSafe(std::string_view text, bool spaceAllowed) {
  for (const char c : text) {
    if (!SafeByte(static_cast<unsigned char>(c), spaceAllowed)) return false;
  }
  return true;
}
