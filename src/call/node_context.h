#pragma once
// The state of one call of the node program, alive from its start to the
// exec of the BBS.

#include <string>

#include "files/descriptor.h"
#include "call/node_environment.h"
#include "call/position_record.h"
#include "process/given_state.h"

struct NodeContext {
  NodeEnvironment environment;
  GivenState given;
  bool settingsRead = false;    // the configuration was read whole; program.settings holds it
  std::string logFile;          // LOGFILE, found as Tolva finds it; empty when unknown
  std::string modemString;      // MODEMSTRING
  Descriptor consoleLog;        // appended to; closed when none can be written
  bool runTolva = true;         // false when Tolva would act on another call's number
  bool batchClean = false;      // no old batch file is left
  bool terminalUsable = false;  // TOLVA_TERMINAL may be opened for the run
  int stop = 0;                 // the first stop that came, or 0
  int tolvaStatus = 1;          // the run's exit status, as a shell gives it
  std::string loginWord;        // from the run; empty for none
  bool logFileLooked = false;   // LOGFILE alone was read for this call's line
  LogPosition logFileLook;      // LOGFILE then: its device, inode and size
};

extern NodeContext node;
