#pragma once
#include "text/short_text.h"

// The fields of the user record that matched the caller's number; all empty
// when none matched or no search was made.
struct MatchedUser {
  ShortText Name;  // spaces replaced by ";" once the search is over
  ShortText Location;
  ShortText Alias;
  ShortText Phone;  // normalised
  ShortText Password;
  // Name, as its record held it (before its spaces became ";"), is made only
  // of bytes that are safe on the BBS command line; see safe_login_text.h.
  bool NameIsSafe = false;
};
