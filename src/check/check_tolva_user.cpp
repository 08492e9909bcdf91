#include "check/check_tolva_user.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "check/check_report.h"
#include "call/node_directory.h"
#include "program/context.h"

namespace {

constexpr char kNoRun[] = "; a call does not run Tolva and starts the BBS without auto-login";

void CheckRootMayWrite(const char* keyword, const ShortText& value) {
  std::string path;
  if (OnlyRootMayChange(value, path)) return;
  ReportProblem(RootRightsRefusal(keyword, ShownPath(path), errno) + kNoRun +
                "; give the node's directory to the BBS's user, or keep " + keyword +
                " in a directory of root's alone");
}

}  // namespace

void CheckTolvaUser(TolvaUser& user) {
  if (geteuid() != 0) return;
  FindTolvaUser(user);
  if (!user.problem.empty()) {
    ReportProblem(user.problem + kNoRun);
    return;
  }
  const std::string directory = ShownPath(NodeDirectory());
  if (!user.change) {
    CheckRootMayWrite("OUTPUT", program.settings.OutputFile);
    if (!program.settings.DisableAutologin) CheckRootMayWrite("BATCH", program.settings.BatchFile);
    ReportNote("the node's directory " + directory +
               " is root's: Tolva's run keeps root's rights; give the directory to the BBS's user so that the run "
               "has that user's rights alone");
    return;
  }
  if (!ActAsTolvaUser(user)) {
    ReportProblem(user.problem + kNoRun);
    return;
  }
  ReportOk("the node's directory " + directory + " is " + Who(user) +
           "'s: the node makes its own files with that user's rights, and Tolva's run takes that user's ids and "
           "groups");
}
