/*
 * Sets one part of an Attribute from a PC colour number, and turns the result into a single escape
 * sequence that states foreground, background and blink together.
 */
#include "console/attribute.h"

#include <cstdio>

namespace {
// PC colour order (blue before red) against ANSI order (red before blue).
constexpr int kAnsiIndex[8] = {0, 4, 2, 6, 1, 5, 3, 7};
}  // namespace

Attribute WithForeground(Attribute attribute, std::uint8_t colour) {
  attribute.foreground = colour & 0x0F;
  attribute.blink = colour > 15;
  return attribute;
}

Attribute WithBackground(Attribute attribute, std::uint8_t colour) {
  attribute.background = colour & 0x07;
  return attribute;
}

int AnsiSequence(const Attribute& attribute, char* out) {
  int foreground = 39;
  if (attribute.foreground != Attribute::kDefault) {
    const int index = kAnsiIndex[attribute.foreground & 7];
    // Colours 8-15 take the bright range: 14 has low bits 6, index 3, hence 93, while 6 gives 33.
    foreground = attribute.foreground < 8 ? 30 + index : 90 + index;
  }
  const int background = attribute.background == Attribute::kDefault ? 49 : 40 + kAnsiIndex[attribute.background & 7];
  return std::snprintf(out, 24, "\x1b[%d;%d;%dm", foreground, background, attribute.blink ? 5 : 25);
}
