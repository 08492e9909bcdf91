// The pieces of tolva-node that take bytes apart: the reduction of what the
// mailer added to its log to this call's line, the position record's line, and CALLER_ID's
// reduction.

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "call/caller_id.h"
#include "call/mailer_delta.h"
#include "call/position_record.h"

namespace {

MailerDelta TakeInPieces(const std::string& marker, LineEnds lineEnds, const std::string& bytes,
                         std::size_t pieceSize) {
  MailerDelta delta;
  delta.marker = marker;
  delta.lineEnds = lineEnds;
  for (std::size_t at = 0; at < bytes.size(); at += pieceSize) TakeMailerBytes(delta, bytes.substr(at, pieceSize));
  return delta;
}

const std::string k248(248, 'x');
const std::string k300(300, 'x');

TEST(TakeMailerBytes, KeepsTheNewestNumberOfTheLastCall) {
  constexpr std::int64_t kAny = -1;
  const struct {
    const char* title;
    std::string bytes;
    std::string kept;
    std::int64_t used;
    std::int64_t keptStart = kAny;
    LineEnds lineEnds = LineEnds::CrOrLf;
  } cases[] = {
      {"CR LF", "RING\r\nNMBR = 5551234\r\nCONNECT 2400\r\n", "NMBR = 5551234", 36, 6},
      {"LF alone", "RING\nNMBR = 5551234\nCONNECT 2400\n", "NMBR = 5551234", 33, 5},
      {"CR alone, the newer of two", "NMBR = 1\rRING\rNMBR = 2\r", "NMBR = 2", 23, 14},
      {"mixed ends, LF CR is two", "NMBR = 1\n\rNMBR = 2\r\n\nNMBR = 3\r", "NMBR = 3", 30, 21},
      {"a last line not ended is left", "NMBR = 1\r\nNMBR = 2", "NMBR = 1", 10},
      {"no line ended", "NMBR = 2", "", 0},
      {"the words of a line not yet ended move no call", "RING\nNMBR = 1\nCONNECT 2400 RING", "NMBR = 1", 14, 5},
      {"nothing", "", "", 0},
      {"the marker in any case, kept as written", "nmbr = 1\nNmBr = 2\nNMBR= 3\n", "NmBr = 2", 26},
      {"the marker ending at byte 254", k248 + "NMBR = 1\n", k248 + "NMBR =", 257},
      {"the marker ending at byte 255", k248 + "xNMBR = 1\n", "", 258},
      {"a long line cut at 254", "NMBR = " + std::string(300, '5') + "\r\n", "NMBR = " + std::string(247, '5'), 309},
      {"the number before the first ring", "NMBR = 5551234\nRING\nCONNECT 2400\n", "NMBR = 5551234", 33},
      {"the caller's text after the answer",
       "RING\nNMBR = 5551234\nCONNECT 33600\n20:14 EMSI: system \"Joe NMBR = 5550100\"\n", "NMBR = 5551234", 74, 5},
      {"a number after the answer alone", "CONNECT 2400\nNMBR = 5551234\n", "", 28},
      {"a mail call, then a call without a number",
       "RING\nNMBR = 2505550142\nCONNECT 33600\nEMSI mail\nRING\nRING\nCONNECT 33600\n", "", 71},
      {"a mail call, then a call with a number",
       "RING\nNMBR = 2505550142\nCONNECT 33600\nEMSI mail\nRING\nNMBR = 5551234\nCONNECT 33600\n", "NMBR = 5551234", 81,
       52},
      {"a ring while ringing keeps the number", "RING\nNMBR = 1\nRING\nCONNECT\n", "NMBR = 1", 27},
      {"the answer's own line holds no number", "RING\nNMBR = 1 CONNECT\n", "", 22},
      {"the line whose RING begins a call holds no number", "RING\nNMBR = 1\nCONNECT\nRING NMBR = 2\n", "", 36},
      {"RING then the number on the answer's line", "RING\nNMBR = 1\nCONNECT\nRING\nNMBR = 2 CONNECT\n", "", 44},
      {"DISCONNECT, RINGBACK, RINGING, RING2 and CONNECTED are neither word",
       "RING\nNMBR = 1\nCONNECT\nDISCONNECT RINGBACK RINGING RING2 CONNECTED 2RING\nNMBR = 2\n", "NMBR = 1", 81, 5},
      {"the words between any bytes but letters and digits",
       "``RING''\nNMBR = 1\n[0a]CONNECT=33600\n_RING_\nNMBR = 2\n", "NMBR = 2", 52, 43},
      {"a word past the first 254 bytes counts", "CONNECT\n" + k300 + " RING\nNMBR = 1\n", "NMBR = 1", 323, 314},
      {"a word of 300 letters is none", "CONNECT\n" + std::string(300, 'R') + "RING\nNMBR = 1\n", "", 322},
      // mgetty's own log: the answer-chat setting before the rings, and the
      // answer named four times.
      {"mgetty's log",
       "key: 'answer-chat' ... ATA CONNECT\n"
       "wfr: waiting for ``RING''\n"
       " got: [0d][0a]RING[0d]\n"
       " CND: RING\n"
       " got: [0a]NMBR = 5551234[0d]\n"
       " CND: NMBR = 5551234\n"
       "waiting for ``CONNECT''\n"
       " CND: OK[0a]CONNECT ** found **\n"
       " CND: CONNECT 33600\n"
       " setenv: 'CONNECT=33600'\n"
       " setenv: 'CALLER_ID=5551234'\n",
       " CND: NMBR = 5551234", 275, 124},
      // As Tolva's scan reads LOGFILE: CR ends a line, LF is no text.
      {"CR LF, read as Tolva's scan", "RING\r\nNMBR = 1\r\nCONNECT\r\n", "NMBR = 1", 24, 5, LineEnds::CrAlone},
      {"LF alone ends no line for Tolva's scan", "RING\nNMBR = 1\n", "", 0, kAny, LineEnds::CrAlone},
      {"an LF parts words", "CONNECT\rX\nRING\rNMBR = 1\r", "NMBR = 1", 24, 15, LineEnds::CrAlone},
      {"an LF is no byte of the 254", k248 + "\n\nNMBR = 1\r", k248 + "NMBR =", 259, 0, LineEnds::CrAlone},
  };
  for (const auto& c : cases) {
    for (const std::size_t pieceSize : {c.bytes.size() + 1, std::size_t{1}, std::size_t{7}}) {
      SCOPED_TRACE(std::string(c.title) + ", pieces of " + std::to_string(pieceSize));
      const MailerDelta delta = TakeInPieces("NMBR =", c.lineEnds, c.bytes, pieceSize);
      EXPECT_EQ(delta.kept, c.kept);
      EXPECT_EQ(delta.used, c.used);
      if (c.keptStart != kAny) {
        EXPECT_EQ(delta.keptStart, c.keptStart);
      }
      EXPECT_EQ(delta.seen, static_cast<std::int64_t>(c.bytes.size()));
    }
  }
}

TEST(TakeMailerBytes, ALineCutAtAPieceEndIsTakenWhole) {
  MailerDelta delta;
  delta.marker = "NMBR =";
  TakeMailerBytes(delta, "RING\r\nNM");
  EXPECT_EQ(delta.used, 6);
  EXPECT_EQ(delta.kept, "");
  TakeMailerBytes(delta, "BR = 5551234\r");
  EXPECT_EQ(delta.kept, "NMBR = 5551234");
  EXPECT_EQ(delta.used, 21);
  // The LF after it ends an empty line.
  TakeMailerBytes(delta, "\n");
  EXPECT_EQ(delta.kept, "NMBR = 5551234");
  EXPECT_EQ(delta.used, 22);
}

TEST(PositionRecord, ALineOfDeviceInodeOffsetAndPathReadsBack) {
  // Only the first three spaces separate fields, so a path may hold spaces, even at its start and
  // end. The number with 18 nines is the longest form tried that must read back.
  const LogPosition positions[] = {
      {.device = 2049, .inode = 131074, .offset = 4096, .path = "/var/log/mgetty/log ttyS1 with spaces"},
      {.device = 0, .inode = 0, .offset = 0, .path = "mailer.log"},
      {.device = 999999999999999999, .inode = 1, .offset = 999999999999999999, .path = " x "},
  };
  for (const LogPosition& position : positions) {
    SCOPED_TRACE(position.path);
    const std::string text = FormatLogPosition(position);
    EXPECT_EQ(text, std::to_string(position.device) + " " + std::to_string(position.inode) + " " +
                        std::to_string(position.offset) + " " + position.path + "\n");
    LogPosition read;
    ASSERT_TRUE(ParseLogPosition(text, read));
    EXPECT_EQ(read.device, position.device);
    EXPECT_EQ(read.inode, position.inode);
    EXPECT_EQ(read.offset, position.offset);
    EXPECT_EQ(read.path, position.path);
  }
}

TEST(PositionRecord, TextThatIsNoRecordIsNotTrusted) {
  // Each text breaks one point of the form: three unsigned decimal numbers, single spaces between
  // them, a path that is not empty, and one line end as the last byte. Numbers of 19 digits are
  // refused; some of those would overflow a signed 64-bit value.
  const std::string notRecords[] = {
      "",
      "\n",
      "2049 131074 4096 mailer.log",     // no line end
      "2049 131074 4096 \n",             // no path
      "2049 131074 4096\n",              // no path, no space
      "2049 131074 mailer.log\n",        // no offset
      "2049  131074 4096 mailer.log\n",  // two spaces
      "-1 131074 4096 mailer.log\n",
      "2049 131074 +4096 mailer.log\n",
      "0x801 131074 4096 mailer.log\n",
      "2049 131074 4096 mailer.log\nmore\n",
      "1234567890123456789 1 1 mailer.log\n",  // 19 digits
  };
  for (const std::string& text : notRecords) {
    SCOPED_TRACE(text);
    LogPosition position;
    EXPECT_FALSE(ParseLogPosition(text, position));
  }
}

TEST(ReduceCallerId, KeepsTheFirstFortyAsciiLettersAndDigits) {
  // Anything but ASCII letters and digits is dropped and does not count towards the 40: after 39
  // ones the dash is skipped, "a" is the fortieth and "b" falls away. A line end in the data goes
  // too, so the result stays on one line. The split literals stop the digits that follow from
  // being read as part of the escape before them.
  const struct {
    std::string callerId;
    std::string number;
  } cases[] = {
      {"5551234", "5551234"},
      {"+1 (604) 555-1234", "16045551234"},
      {"none", "none"},
      {"", ""},
      {"-- ()", ""},
      {"Ren\xc3\xa9\xff"
       "604",
       "Ren604"},
      {std::string("55\0"
                   "51",
                   5),
       "5551"},
      {"12\r\nNMBR = 99", "12NMBR99"},
      {std::string(45, '7'), std::string(40, '7')},
      {std::string(39, '1') + "-" + "ab", std::string(39, '1') + "a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.callerId);
    EXPECT_EQ(ReduceCallerId(c.callerId), c.number);
  }
}

}  // namespace
