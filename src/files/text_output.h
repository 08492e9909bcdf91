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

enum class Access { Shared, OwnerOnly };

// Creates the file a configuration value names (see ResolvePath), emptying an
// existing one. OwnerOnly makes it readable and writable by its owner alone,
// an existing file included.
bool CreateTextOutput(TextOutput& output, const ShortText& name, Access access);
bool WriteOutputText(TextOutput& output, const ShortText& text);
// CR LF.
bool WriteOutputLineEnd(TextOutput& output);
// True only when every write and the close succeeded.
bool CloseTextOutput(TextOutput& output);
