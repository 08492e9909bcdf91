#include "node/node_check.h"

#include "node/check_configuration.h"
#include "node/check_files.h"
#include "node/check_mgetty.h"
#include "node/check_own_files.h"
#include "node/check_programs.h"
#include "node/check_report.h"
#include "node/check_source.h"

int CheckNode() {
  CheckRunningUser();
  if (CheckConfiguration()) {
    CheckCallerIdSource();
    CheckRunFiles();
  }
  CheckConsoleLog();
  CheckBbs();
  CheckTolvaProgram();
  CheckTerminal();
  CheckMgetty();
  return CheckStatus();
}
