#pragma once
// The number a getty hands over in CALLER_ID, as the node passes it on.

#include <string>
#include <string_view>

// CALLER_ID's ASCII letters and digits, at most the first 40: no byte of it
// can end the line it is written in or begin another.
std::string ReduceCallerId(std::string_view callerId);

// The longest line of the node's LOGFILE that Tolva reads whole: with the
// CR that Tolva puts in front, 255 characters.
inline constexpr std::size_t kMostWholeLineBytes = 254;
