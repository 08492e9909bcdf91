#pragma once
#include <string_view>

// Writes all of text to standard output; false when a write fails or makes no
// progress (a full disk, a closed descriptor).
bool WriteStandardOutput(std::string_view text);
