#pragma once
// The controlling terminal, as the console uses it.

struct TerminalHandle {
  int fd = -1;       // open on /dev/tty, or -1 when there is none
  int columns = 80;  // the window's width, 80 when it reports none
};

// Opens /dev/tty. When the process is in the terminal's foreground, the modes
// are saved and the run's mode set: one keystroke counts, nothing is echoed,
// the interrupt key still signals, and LF is sent as it stands.
TerminalHandle OpenTerminal();
// True when a byte is waiting to be read from fd; nothing is read.
bool InputWaiting(int fd);
// Discards every keystroke waiting on fd.
void DiscardInput(int fd);

// The three below are safe in a signal handler, and do nothing while the
// process is in the terminal's background, so they never stop it.

// Puts back the modes saved by OpenTerminal for good, if it changed them.
void RestoreSavedModes();
// Puts back the saved modes while the process is stopped; the run's mode can
// be applied again.
void SuspendRunMode();
// Applies the run's mode again after a stop, unless the modes are back for good.
void ResumeRunMode();
