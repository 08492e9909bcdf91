#pragma once
#include "text/short_text.h"

// Keeps the digits of text, in order, and drops areaCode (the local area
// code, digits only) from the front of a strictly longer digit string.
// areaCode may be text itself: its digits are taken first.
void NormalizePhone(ShortText& text, const ShortText& areaCode);
