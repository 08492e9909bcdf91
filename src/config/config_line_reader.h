#pragma once
// The line format of the configuration file, byte by byte:
// - a line ends at CR; an LF right after that CR belongs to the line end, so
//   CR LF and CR alone both end a line. Any other LF, TAB and every other
//   control byte is an ordinary character (an LF-only file is one line);
// - Ctrl-Z ends the file wherever it stands; the characters in front of it on
//   its line still form a line;
// - the end of the file ends the last line, with or without a line end;
// - a line keeps its first 255 characters; the rest of it, up to and including
//   its line end, is skipped.

#include "files/text_input.h"
#include "text/short_text.h"

// Reads the next line; at the end of the file the line is empty.
void ReadConfigLine(TextInput& input, ShortText& line);
// True when no byte is left or the next byte is a Ctrl-Z. Asked after each
// line, so an empty file still gives one (empty) line.
bool ConfigInputEnded(TextInput& input);
