#include "call/tolva_user.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "files/own_files.h"
#include "files/resolve_path.h"
#include "call/node_directory.h"
#include "call/node_log.h"
#include "call/own_file_problem.h"
#include "process/run_as_user.h"
#include "program/context.h"

namespace {

constexpr char kNotRun[] = "Tolva is not run; the BBS starts without auto-login";
constexpr std::size_t kPasswordEntryBytes = 16384;

bool Refuse(const std::string& why) {
  Say(why);
  Say(kNotRun);
  return false;
}

// The user's name and group, when the password database knows the uid.
void FindUserEntry(TolvaUser& user) {
  std::vector<char> room(kPasswordEntryBytes);
  struct passwd entry;
  struct passwd* found = nullptr;
  if (getpwuid_r(user.uid, &entry, room.data(), room.size(), &found) == 0 && found != nullptr) {
    user.name = found->pw_name;
    user.gid = found->pw_gid;
  }
}

bool RootMayWrite(const char* keyword, const ShortText& value) {
  std::string path;
  if (OnlyRootMayChange(value, path)) return true;
  const int failure = errno;
  return Refuse(RootRightsRefusal(keyword, path, failure));
}

}  // namespace

bool OnlyRootMayChange(const ShortText& value, std::string& path) {
  OwnPlace place;
  return ResolvePath(value.View(), path) && FindOwnPlace(path, place, kClosedPlaceWalk);
}

std::string RootRightsRefusal(const char* keyword, const std::string& shownPath, int failure) {
  return std::string("Tolva's run would have root's rights (the node's directory is root's), and ") + keyword + " " +
         shownPath + " is not in a directory only root may change (" + OwnFileProblem(failure) + ")";
}

std::string Who(const TolvaUser& user) {
  const std::string uid = "uid " + std::to_string(user.uid);
  return (user.name.empty() ? uid : user.name + " (" + uid + ")") + ", group " + std::to_string(user.gid);
}

void FindTolvaUser(TolvaUser& user) {
  if (geteuid() != 0) return;
  const std::string directory = NodeDirectory();
  if (directory.empty()) {
    user.problem =
        "the node runs as root and its directory, whose owner Tolva's run would take, is not known (the "
        "configuration could not be read)";
    return;
  }
  struct stat status;
  if (stat(directory.c_str(), &status) != 0) {
    user.problem = "cannot find the owner of the node's directory " + directory + " (" + std::strerror(errno) + ")";
    return;
  }
  if (status.st_uid == 0) return;
  user.change = true;
  user.uid = status.st_uid;
  user.gid = status.st_gid;
  FindUserEntry(user);
}

bool ActAsTolvaUser(TolvaUser& user) {
  if (!user.change || !user.problem.empty()) return true;
  const char* failedCall = "";
  if (ActAsUser(user.name.empty() ? nullptr : user.name.c_str(), user.uid, user.gid, failedCall)) return true;
  const int failure = errno;
  user.problem = "cannot make the node's files as the node directory's owner, " + Who(user) + ": " + failedCall +
                 " failed (" + std::strerror(failure) + ")";
  return false;
}

bool StopActingAsTolvaUser(const TolvaUser& user) {
  if (!user.change || !user.problem.empty()) return true;
  const char* failedCall = "";
  if (ActAsRootAgain(failedCall)) return true;
  Say(std::string("cannot take root's rights back (") + failedCall + " failed: " + std::strerror(errno) +
      "); the BBS is not started");
  return false;
}

bool ChooseTolvaUser(const TolvaUser& user) {
  if (geteuid() != 0) return true;
  if (!user.problem.empty()) return Refuse(user.problem);
  if (user.change) return true;
  // Without auto-login the run writes no batch file.
  return RootMayWrite("OUTPUT", program.settings.OutputFile) &&
         (program.settings.DisableAutologin || RootMayWrite("BATCH", program.settings.BatchFile));
}

bool TakeTolvaUser(const TolvaUser& user) {
  if (!user.change) return true;
  const char* failedCall = "";
  if (BecomeUser(user.name.empty() ? nullptr : user.name.c_str(), user.uid, user.gid, failedCall)) return true;
  const int failure = errno;
  return Refuse("cannot run Tolva as the node directory's owner, " + Who(user) + ": " + failedCall + " failed (" +
                std::strerror(failure) + ")");
}
