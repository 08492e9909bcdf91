#pragma once
// The five fields of a 240-byte user record that the lookup reads.

#include "program/matched_user.h"
#include "text/short_text.h"

// Name, Location, Alias, Phone and Password as the record holds them: Name
// without the spaces at the end of its 31 bytes, then cut before its first
// NUL; Location its 25 bytes whole; Alias and Phone cut before the first NUL;
// Password cut before the first NUL, then without spaces at its end. Phone is
// not yet normalised and Name keeps its spaces.
MatchedUser TakeUserFields(const unsigned char* record);

// False when the record's Phone cannot normalise to number (digits only):
// normalising only drops digits from the front, so the digits of the field
// must end with number. Lets the search pass over most records cheaply.
bool PhoneMayMatch(const unsigned char* record, const ShortText& number);

// The first record from record on, before end, for which PhoneMayMatch holds;
// nullptr when there is none. The records lie kUserRecordBytes apart.
const unsigned char* FirstPossibleMatch(const unsigned char* record, const unsigned char* end, const ShortText& number);
