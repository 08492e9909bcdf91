#pragma once
// The 16 PC text colours by name, as SetForeground and SetBackground take them
// (a background takes 0-7).

#include <cstdint>

namespace colour {
constexpr std::uint8_t kBlack = 0, kBlue = 1, kGreen = 2, kCyan = 3, kRed = 4, kMagenta = 5, kBrown = 6, kLightGrey = 7;
constexpr std::uint8_t kDarkGrey = 8, kLightBlue = 9, kLightGreen = 10, kLightCyan = 11, kLightRed = 12,
                       kLightMagenta = 13, kYellow = 14, kWhite = 15;
// Added to a foreground colour, it makes the text blink.
constexpr std::uint8_t kBlink = 16;
}  // namespace colour
