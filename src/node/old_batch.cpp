/*
 * Removes the batch file that an earlier run left and records the outcome in node.batchClean. The
 * flag starts false, so every early way out leaves it false unless a removal or a last look has
 * settled it.
 */
#include "node/old_batch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "files/resolve_path.h"
#include "node/node_context.h"
#include "node/node_log.h"
#include "program/context.h"

namespace {

// Far more names than a directory holds that differ only in the case of
// their letters; a guard against a name that comes back.
constexpr int kMostNamesRemoved = 64;

enum class Removal { NoneLeft, Removed, Failed };

Removal RemoveIfOld(const std::string& path) {
  struct stat status;
  // lstat looks at a link itself, and unlink then removes the link and leaves its target alone.
  if (lstat(path.c_str(), &status) != 0 || !(S_ISREG(status.st_mode) || S_ISLNK(status.st_mode))) {
    return Removal::NoneLeft;
  }
  if (unlink(path.c_str()) == 0) return Removal::Removed;
  Say("cannot remove the old batch file " + path + " (" + std::strerror(errno) +
      "); the BBS starts without auto-login");
  return Removal::Failed;
}

}  // namespace

void RemoveOldBatch() {
  node.batchClean = false;
  if (!node.environment.batch.empty()) {
    node.batchClean = RemoveIfOld(node.environment.batch) != Removal::Failed;
    return;
  }
  for (int removed = 0; removed < kMostNamesRemoved; ++removed) {
    std::string path;
    if (!ResolvePath(program.settings.BatchFile.View(), path)) return;
    const Removal removal = RemoveIfOld(path);
    // Only a removal leads to another look. With two matching names, two rounds remove them and
    // the third finds none and sets the flag; after 64 removals the flag stays false.
    if (removal != Removal::Removed) {
      node.batchClean = removal == Removal::NoneLeft;
      return;
    }
  }
}
