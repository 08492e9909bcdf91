#pragma once
// Writing a text file: created or emptied, written through a small buffer,
// closed with what is held written out. Each operation reports success.

#include "text/short_text.h"

struct TextOutput {
  int fd = -1;
  bool failed = false;  // a write has failed since the file was created
  int held = 0;
  char buffer[512];
};

// Shared: created or emptied in place, a new file with mode 0666 less the
// umask. OwnerOnly: readable and writable by its owner alone, an existing file
// replaced by a fresh one (see owner_only_file.h).
enum class Access { Shared, OwnerOnly };

// What closing does to a regular file when a write or the close failed.
// Empty leaves no part of the text behind for others to take as whole.
enum class IfUnwritten { LeaveAsIs, Empty };

// Creates the file a configuration value names (see ResolvePath), emptying an
// existing one. A name the system cannot take (one holding a NUL byte) fails
// as a missing file does.
bool CreateTextOutput(TextOutput& output, const ShortText& name, Access access);
bool WriteOutputText(TextOutput& output, const ShortText& text);
// CR LF.
bool WriteOutputLineEnd(TextOutput& output);
// True only when every write and the close succeeded. A file that is not a
// regular one (a device) is never emptied.
bool CloseTextOutput(TextOutput& output, IfUnwritten ifUnwritten);
