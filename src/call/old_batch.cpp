#include "call/old_batch.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "files/own_files.h"
#include "files/resolve_path.h"
#include "call/node_context.h"
#include "call/node_log.h"
#include "call/own_file_problem.h"
#include "program/context.h"

namespace {

// Far more names than a directory holds that differ only in the case of
// their letters; a guard against a name that comes back.
constexpr int kMostNamesRemoved = 64;

enum class Removal { NoneLeft, Removed, Failed };

Removal Refuse(const std::string& path, const std::string& why) {
  Say("cannot remove the old batch file " + path + " (" + why + "); the BBS starts without auto-login");
  return Removal::Failed;
}

Removal RemoveIfOld(const std::string& path) {
  // Where no file is, the walk's judgement is not needed.
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) return Removal::NoneLeft;
  OwnPlace place;
  if (!FindOwnPlace(path, place, kClosedPlaceWalk)) {
    if (errno == ENOENT) return Removal::NoneLeft;
    return Refuse(path, OwnFileProblem(errno));
  }
  if (fstatat(place.directory.Get(), place.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
      !(S_ISREG(status.st_mode) || S_ISLNK(status.st_mode))) {
    return Removal::NoneLeft;
  }
  if (!RemoveOwnName(place)) return Refuse(path, std::strerror(errno));
  return Removal::Removed;
}

}  // namespace

bool RemoveOldBatch() {
  if (!node.environment.batch.empty()) return RemoveIfOld(node.environment.batch) != Removal::Failed;
  for (int removed = 0; removed < kMostNamesRemoved; ++removed) {
    std::string path;
    if (!ResolvePath(program.settings.BatchFile.View(), path)) return false;
    const Removal removal = RemoveIfOld(path);
    if (removal != Removal::Removed) return removal == Removal::NoneLeft;
  }
  return false;
}
