#include "node/node_check.h"

#include "node/check_configuration.h"
#include "node/check_files.h"
#include "node/check_mgetty.h"
#include "node/check_own_files.h"
#include "node/check_programs.h"
#include "node/check_report.h"
#include "node/check_source.h"
#include "node/check_tolva_user.h"

int CheckNode() {
  CheckRunningUser();
  TolvaUser user;
  if (CheckConfiguration()) {
    // Judged with the rights a call has for them.
    CheckTolvaUser(user);
    CheckCallerIdSource();
    CheckRunFiles();
  }
  CheckConsoleLog();
  CheckTolvaProgram();
  CheckTerminal();
  if (!StopActingAsTolvaUser(user)) return 1;
  CheckBbs();
  CheckMgetty();
  return CheckStatus();
}
