#pragma once
// TOLVA_TERMINAL, when it names a terminal other than the node's own, as a
// call and --check judge it.

#include <sys/stat.h>
#include <sys/types.h>

enum class NamedTerminal {
  None,         // unset, or the node's own terminal (/dev/tty)
  NotTerminal,  // not a character device, or missing
  NotTheUsers,  // not the node's user's, or not theirs to read and write
  Usable,
};

// status is filled when the name could be looked at.
NamedTerminal JudgeNamedTerminal(struct stat& status);

// Its device number when it names a character device other than the node's
// own terminal, which may then also take the console log; 0 otherwise.
dev_t NamedTerminalDevice();
