#pragma once
// The LOGFILE that the node writes afresh for every call: its own first line,
// then the caller-ID lines of this call alone, CR LF ended. An existing
// LOGFILE that does not begin with that first line (a mailer's log, an empty
// file that a mailer may hold open) is never replaced.

#include <string>
#include <string_view>

#include "files/descriptor.h"
#include "files/own_files.h"

// Kept byte for byte across releases: an upgraded node goes on where it stood.
inline constexpr char kOwnFirstLine[] =
    "; bbs-startup: the caller-ID lines of this call alone; rewritten for every call";

// A fresh LOGFILE being written: made beside LOGFILE, renamed over it when
// whole.
struct FreshLogFile {
  OwnPlace place;
  Descriptor file;
  std::string freshName;
  int failure = 0;  // errno of the first write that failed; 0 while none has
};

// True when the file at path may be replaced (missing, or the node's own);
// otherwise false with a message that says why.
bool StartFreshLogFile(const std::string& path, FreshLogFile& fresh, std::string& problem);
// Appends bytes; a failure is kept for FinishFreshLogFile.
void WriteFreshLogFile(FreshLogFile& fresh, std::string_view bytes);
// Renames it over LOGFILE when every write and the close succeeded; removes it
// otherwise. False, with a message, when LOGFILE was not replaced.
bool FinishFreshLogFile(FreshLogFile& fresh, std::string& problem);
// Removes it without putting it in place.
void DropFreshLogFile(FreshLogFile& fresh);
// True when the first bytes of a file are the node's own first line.
bool BeginsWithOwnFirstLine(std::string_view start);
// The same for the file open as fd, read from its start; false when it cannot
// be read.
bool FileBeginsWithOwnFirstLine(int fd);
