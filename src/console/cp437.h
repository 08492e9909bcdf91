#pragma once
#include <string_view>

// The UTF-8 text of the code page 437 glyph that the PC screen shows for a byte.
std::string_view Cp437Glyph(unsigned char byte);
