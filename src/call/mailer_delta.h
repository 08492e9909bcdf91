#pragma once
// What the mailer added to its log since the node's previous call, reduced to
// the one line Tolva may take this call's number from.
//
// A call rings, the modem reports the caller's number, and the call is
// answered. The lines are read in order, and two words mark the calls: RING
// after an answer begins a new call, and CONNECT is a call's answer; every
// line after it, up to the next RING, is the session's (the caller's own text
// among them). A word is a run of ASCII letters and digits, matched with a-z
// upper-cased and whole: DISCONNECT, RINGBACK, RINGING and RING2 are not
// those words, while "RING''", "CONNECT=33600" and "[0a]CONNECT" hold them.
// A line holding MODEMSTRING (upper case) in its first 254 bytes, with a-z
// upper-cased, counts while a call rings or before the first RING or
// CONNECT, unless the line itself holds CONNECT or its RING begins a new
// call. The newest counted line of the last call is kept (its first 254
// bytes); when the last call has none, nothing is.
//
// Only whole lines count: a last line not yet ended is left for the next
// call, so the bytes used end after the last line end. The memory taken is
// the same for any length of line or log.

#include <cstdint>
#include <string>
#include <string_view>

#include "call/caller_id.h"

enum class LineEnds {
  CrOrLf,   // CR, LF or CR LF ends a line (a mailer's log)
  CrAlone,  // CR alone ends a line, and LF belongs to no line's text, as
            // Tolva's scan reads LOGFILE; LF still parts words
};

enum class CallPhase { BeforeAnyCall, Ringing, Answered };

struct MailerDelta {
  std::string marker;  // MODEMSTRING
  LineEnds lineEnds = LineEnds::CrOrLf;
  std::string kept;            // the line taken, at most 254 bytes; empty for none
  std::int64_t keptStart = 0;  // the offset of its first byte in the bytes given
  std::int64_t used = 0;       // bytes up to and including the last line end
  std::int64_t seen = 0;       // bytes given so far
  CallPhase phase = CallPhase::BeforeAnyCall;
  // The line being read: its first bytes, where it began, what its words so
  // far make of the call.
  std::string line;
  std::int64_t lineStart = 0;
  CallPhase linePhase = CallPhase::BeforeAnyCall;
  bool lineAnswers = false;     // it holds CONNECT
  bool lineBeginsCall = false;  // its RING began a new call
  // The word being read: how many letters and digits so far (at most 8), and
  // whether they still spell the start of RING and of CONNECT.
  int wordLength = 0;
  bool mayBeRing = false;
  bool mayBeConnect = false;
};

// Takes the next bytes of the log, in order.
void TakeMailerBytes(MailerDelta& delta, std::string_view bytes);
