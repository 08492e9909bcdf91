#pragma once
// The login parameter put in front of the first switch of the BBS command line.

#include "program/matched_user.h"
#include "text/short_text.h"

// "-j", the Name (";" for its spaces), ";y;" and the whole Password when
// passwords are allowed and it begins with "!", then one space. A Name or a
// Password holding a byte outside the safe set is left out (safe_login_text.h):
// an unsafe Name leaves out the password too.
ShortText LoginParameter(const MatchedUser& user, bool allowPassword);
