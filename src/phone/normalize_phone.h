#pragma once
#include "text/short_text.h"

// Keeps the digits of text, in order, and drops the local area code
// (program.settings.AreaCode) from the front of a strictly longer digit string.
void NormalizePhone(ShortText& text);
