#include "call/named_terminal.h"

#include <unistd.h>

#include "call/node_context.h"

NamedTerminal JudgeNamedTerminal(struct stat& status) {
  const std::string& terminal = node.environment.terminal;
  if (terminal.empty() || terminal == kOwnTerminal) return NamedTerminal::None;
  if (stat(terminal.c_str(), &status) != 0 || !S_ISCHR(status.st_mode)) return NamedTerminal::NotTerminal;
  if (status.st_uid != geteuid() || access(terminal.c_str(), R_OK | W_OK) != 0) return NamedTerminal::NotTheUsers;
  return NamedTerminal::Usable;
}

dev_t NamedTerminalDevice() {
  struct stat status;
  const NamedTerminal judged = JudgeNamedTerminal(status);
  return judged == NamedTerminal::NotTheUsers || judged == NamedTerminal::Usable ? status.st_rdev : 0;
}
