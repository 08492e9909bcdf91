#include "check/node_check.h"

#include "check/check_configuration.h"
#include "check/check_files.h"
#include "check/check_mgetty.h"
#include "check/check_own_files.h"
#include "check/check_programs.h"
#include "check/check_report.h"
#include "check/check_source.h"
#include "check/check_tolva_user.h"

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
