#pragma once
#include "text/short_text.h"

// The caller's number from a stored log line in which the marker was found at
// matchPosition (from 1; the line's leading CR is character 1): the first
// matchPosition + markerLength characters are cut away (so the character right
// after the marker goes too), then the leading spaces, and what is left is
// formatted by its length (see FormatCallerNumber).
ShortText CallerNumberFromLine(const ShortText& line, int matchPosition, int markerLength);

// 7 characters give ABC-DEFG, 10 give (ABC)DEF-GHIJ, 0 to 2 give "unavailable.";
// any other length stays as it is. Only the length counts, not the characters.
ShortText FormatCallerNumber(const ShortText& number);
