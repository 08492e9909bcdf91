#include "node/node_call.h"

#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "config/read_settings.h"
#include "files/resolve_path.h"
#include "node/bbs_command.h"
#include "node/caller_id_source.h"
#include "node/named_terminal.h"
#include "node/node_context.h"
#include "node/node_log.h"
#include "node/old_batch.h"
#include "node/tolva_child.h"
#include "process/given_state.h"
#include "program/context.h"

namespace {

constexpr int kNotStarted = 1;

// The configuration, read as Tolva reads it; problem says why it cannot be.
bool ReadConfiguration(std::string& problem) {
  struct stat status;
  const std::string& config = node.environment.config;
  // A FIFO would hold the call up, and Tolva's run would not read the same.
  if (stat(config.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    problem = config + " is not a regular file";
    return false;
  }
  program.configArgument = config.c_str();
  std::uint8_t code = 0;
  if (!ReadSettingsReporting(problem, code)) return false;
  ResolvePath(program.settings.LogFile.View(), node.logFile);
  node.modemString = program.settings.ModemString.View();
  return true;
}

// TOLVA_TERMINAL, when it names a terminal other than the node's own: a
// character device of the node's user, to read and write.
void JudgeTerminal() {
  const std::string& terminal = node.environment.terminal;
  struct stat status;
  switch (JudgeNamedTerminal(status)) {
    case NamedTerminal::None:
      break;
    case NamedTerminal::NotTerminal:
      Say("TOLVA_TERMINAL " + terminal + " is not a terminal; the run goes here");
      break;
    case NamedTerminal::NotTheUsers:
      Say("TOLVA_TERMINAL " + terminal + " is not the BBS user's to read and write; the run goes here");
      break;
    case NamedTerminal::Usable:
      node.terminalUsable = true;
      break;
  }
}

bool Stopped() {
  if (node.stop == 0) node.stop = TakePendingStop(node.given);
  return node.stop != 0;
}

}  // namespace

int RunNodeCall() {
  std::string problem;
  node.settingsRead = ReadConfiguration(problem);
  OpenConsoleLog();
  WriteHeading();
  if (!node.settingsRead) {
    Say("cannot read the configuration: " + problem + "; the BBS starts without auto-login");
  } else {
    RemoveOldBatch();
    PrepareCallerId();
  }
  JudgeTerminal();

  if (node.runTolva && !Stopped()) {
    RunTolvaChild();
    WriteClosing(node.tolvaStatus);
  }
  if (node.tolvaStatus == 255 || Stopped()) {
    Say("interrupted; the BBS is not started");
    return kNotStarted;
  }
  const std::string loginWord = node.tolvaStatus == 0 && node.batchClean ? node.loginWord : "";
  const std::vector<std::string> words = BbsWords(node.environment.bbs, loginWord);
  if (words.empty()) {
    Say("BBS names no program");
    return kNotStarted;
  }
  if (Stopped()) {
    Say("interrupted; the BBS is not started");
    return kNotStarted;
  }
  return StartBbs(words);
}
