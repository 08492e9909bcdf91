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

enum class Configuration { Read, Unreadable, NoRegularFile };

// The configuration, read as Tolva reads it; problem says why it cannot be.
Configuration ReadConfiguration(std::string& problem) {
  if (ConfigurationIsNoRegularFile()) {
    problem = node.environment.config + " is not a regular file";
    return Configuration::NoRegularFile;
  }
  std::uint8_t code = 0;
  return ReadNodeConfiguration(problem, code) ? Configuration::Read : Configuration::Unreadable;
}

// TOLVA_TERMINAL, when it names a terminal other than the node's own: true
// when it is a character device of the node's user, to read and write, that
// the run may take.
bool JudgeTerminal() {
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
      return true;
  }
  return false;
}

bool Stopped() {
  // The first stop is kept in node.stop, so once one was seen each later check is true as well.
  if (node.stop == 0) node.stop = TakePendingStop(node.given);
  return node.stop != 0;
}

}  // namespace

int RunNodeCall() {
  std::string problem;
  const Configuration configuration = ReadConfiguration(problem);
  TolvaUser user;
  FindTolvaUser(user);
  ActAsTolvaUser(user);
  OpenConsoleLog();
  WriteHeading();
  bool batchClean = false;
  // Tolva's run tells of a configuration it cannot read, unless reading it
  // again would hold the run up.
  bool tolvaMayRun = configuration != Configuration::NoRegularFile;
  LogFileLook logFileLook;
  if (configuration != Configuration::Read) {
    Say("cannot read the configuration: " + problem + "; the BBS starts without auto-login");
    // TOLVA_BATCH names the batch file without the configuration.
    if (!node.environment.batch.empty()) batchClean = RemoveOldBatch();
  } else {
    batchClean = RemoveOldBatch();
    tolvaMayRun = PrepareCallerId(logFileLook);
  }
  const bool terminalUsable = JudgeTerminal();
  if (!StopActingAsTolvaUser(user)) return kNotStarted;

  TolvaRun run;
  if (tolvaMayRun && !Stopped() && ChooseTolvaUser(user)) {
    run = RunTolvaChild(user, terminalUsable);
    WriteClosing(run.status);
    if (!LogFileAsLookedAt(logFileLook)) run.loginWord.clear();
  }
  if (run.status == 255 || Stopped()) {
    Say("interrupted; the BBS is not started");
    return kNotStarted;
  }
  const std::string loginWord = run.status == 0 && batchClean ? run.loginWord : "";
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
