#include "node/node_call.h"

#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "call/bbs_command.h"
#include "call/caller_id_source.h"
#include "call/logfile_source.h"
#include "call/named_terminal.h"
#include "call/node_configuration.h"
#include "call/node_context.h"
#include "call/node_log.h"
#include "call/old_batch.h"
#include "call/tolva_child.h"
#include "call/tolva_user.h"
#include "process/given_state.h"

namespace {

constexpr int kNotStarted = 1;

// The configuration, read as Tolva reads it; problem says why it cannot be.
bool ReadConfiguration(std::string& problem) {
  if (ConfigurationIsNoRegularFile()) {
    // Tolva's run would read it again, and a named pipe would hold it up.
    node.runTolva = false;
    problem = node.environment.config + " is not a regular file";
    return false;
  }
  std::uint8_t code = 0;
  return ReadNodeConfiguration(problem, code);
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
  const bool settingsRead = ReadConfiguration(problem);
  TolvaUser user;
  FindTolvaUser(user);
  ActAsTolvaUser(user);
  OpenConsoleLog();
  WriteHeading();
  if (!settingsRead) {
    Say("cannot read the configuration: " + problem + "; the BBS starts without auto-login");
    // TOLVA_BATCH names the batch file without the configuration.
    if (!node.environment.batch.empty()) RemoveOldBatch();
  } else {
    RemoveOldBatch();
    PrepareCallerId();
  }
  JudgeTerminal();
  if (!StopActingAsTolvaUser(user)) return kNotStarted;

  if (node.runTolva && !Stopped() && ChooseTolvaUser(user)) {
    RunTolvaChild(user);
    WriteClosing(node.tolvaStatus);
    if (!LogFileAsLookedAt()) node.loginWord.clear();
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
