// The harness's end of the pseudo-terminal. Everything the program writes is
// kept in RunResult::raw and rendered on a virtual terminal; keys for the
// program (typed by steps, or the terminal's own replies) wait here until the
// terminal takes them.
#pragma once

#include <string>

#include "harness/pty_run.h"
#include "harness/virtual_terminal.h"

namespace e2e {

class TerminalLink {
 public:
  TerminalLink(int rows, int columns, RunResult& result);
  ~TerminalLink();
  TerminalLink(const TerminalLink&) = delete;
  TerminalLink& operator=(const TerminalLink&) = delete;

  // Opens a pseudo-terminal of the link's size with the kernel's default
  // modes (recorded as RunResult::termiosBefore); `slave` gets the program's
  // end. False, with the problem recorded, if it cannot.
  bool Open(int& slave);
  int Master() const { return master_; }

  // Reads what the program wrote, a bounded amount at a time. `hangup`: the
  // terminal reported a hangup, so nothing to read means nobody has it open.
  void Read(bool hangup);
  // No process has the terminal open any more.
  bool HungUp() const { return hup_; }

  // Queues keys for the program and writes what the terminal takes now.
  void SendKeys(const std::string& keys);
  // Writes queued keys, as many as the terminal takes.
  void FlushKeys();
  bool KeysWaiting() const { return !input_.empty(); }

  // `text` is in the raw output or on the rendered screen (within a row).
  bool HasShown(const std::string& text);

  // Puts the terminal's final modes, screen, cursor and bells into the result
  // and closes the terminal.
  void Finish();

 private:
  const std::string& ScreenText();

  RunResult& result_;
  VirtualTerminal terminal_;
  int rows_, columns_;
  int master_ = -1;
  bool hup_ = false;
  std::string input_;  // waiting to be written to the terminal as keys
  std::string screenText_;
  bool screenStale_ = true;
};

}  // namespace e2e
