/*
 * Builds the upper-case copy byte by byte, keeping the length unchanged.
 */
#include "text/upper_text.h"

#include "text/characters.h"

ShortText UpperText(const ShortText& text) {
  ShortText upper;
  for (int i = 1; i <= text.Length(); ++i) upper.Append(UpperByte(text.At(i)));
  return upper;
}
