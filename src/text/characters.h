#pragma once
// The bytes the program gives a meaning of its own, and the tests on bytes
// that several of its parts make.

// Every line the program writes ends with CR LF; a configuration line and a
// stored log line end at CR.
constexpr unsigned char kCarriageReturn = 13;
constexpr unsigned char kLineFeed = 10;
// Ends a configuration file wherever it stands.
constexpr unsigned char kCtrlZ = 26;

constexpr bool IsDigit(unsigned char byte) { return byte >= '0' && byte <= '9'; }

// a-z become A-Z; every other byte, code-page letters included, stays.
constexpr unsigned char UpperByte(unsigned char byte) {
  return byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - 'a' + 'A') : byte;
}
