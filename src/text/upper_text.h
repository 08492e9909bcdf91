#pragma once
#include "text/short_text.h"

// A copy in which every byte a-z is replaced by A-Z; every other byte stays.
ShortText UpperText(const ShortText& text);
