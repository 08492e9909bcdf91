#pragma once
// The state of one call of the node program that lives from its start to the
// exec of the BBS. What a step of the call finds for a later one (whether
// Tolva may run, whether the old batch file is gone, the run's login word) is
// returned to RunNodeCall, which passes it on.

#include <string>

#include "files/descriptor.h"
#include "call/node_environment.h"
#include "process/given_state.h"

struct NodeContext {
  NodeEnvironment environment;
  GivenState given;
  bool settingsRead = false;  // the configuration was read whole; program.settings holds it
  std::string logFile;        // LOGFILE, found as Tolva finds it; empty when unknown
  std::string modemString;    // MODEMSTRING
  Descriptor consoleLog;      // appended to; closed when none can be written
  int stop = 0;               // the first stop that came, or 0
};

extern NodeContext node;
