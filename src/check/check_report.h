#pragma once
// The lines of tolva-node --check on standard output: one an item, beginning
// with "ok", "note" or "problem", then what a call would do with it or what
// is wrong and how to mend it.

#include <string>
#include <string_view>

void ReportOk(std::string_view text);
// A call works, but not as well as it could.
void ReportNote(std::string_view text);
// A call would not work as set up, or a setting is wrong.
void ReportProblem(std::string_view text);

// 0 when no problem was reported and every line was written, 1 otherwise.
int CheckStatus();

// Bytes as a line of the report can show them: quoted, a control byte as ^X
// (an LF as ^J), any byte from 127 on as \xNN.
std::string Shown(std::string_view bytes);
// The same without the quotes, for a path.
std::string ShownPath(std::string_view bytes);
