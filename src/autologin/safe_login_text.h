#pragma once
// The batch line is a command line that another program runs, while Name and
// Password come from the user file, which callers fill in. Only bytes that no
// shell or command interpreter gives a meaning to may reach it: ASCII letters
// and digits, a space (in a name only), one of . , - _ ' and the bytes 128-255.

#include "text/short_text.h"

// Every byte of a Name as its record holds it (spaces not yet ";").
bool IsSafeLoginName(const ShortText& name);
// Every byte of a Password after its leading "!"; no space.
bool IsSafeLoginPassword(const ShortText& password);
