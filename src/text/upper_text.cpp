#include "text/upper_text.h"

ShortText UpperText(const ShortText& text) {
  ShortText upper;
  for (int i = 1; i <= text.Length(); ++i) {
    const unsigned char byte = text.At(i);
    upper.Append(byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - 'a' + 'A') : byte);
  }
  return upper;
}
