#include "files/file_walk.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "files/file_calls.h"

namespace {

constexpr int kMostLinksFollowed = 40;  // as the system's own lookup
constexpr int kWalkFlags = O_PATH | O_NOFOLLOW | O_CLOEXEC;

// JudgeWorkingDirectoryOnce: whether it was asked for, and the working
// directory whose way up to the root a walk has passed, once one has.
bool judgeWorkingDirectoryOnce = false;
bool workingDirectoryJudged = false;
dev_t judgedDevice = 0;
ino_t judgedInode = 0;

bool Refuse(int error) {
  errno = error;
  return false;
}

// The directory a name is looked up in, judged; holding when the name is the
// path's last or a symbolic link.
bool JudgeDirectory(int directory, bool holding, const WalkPolicy& policy) {
  struct stat status;
  if (fstat(directory, &status) != 0) return false;
  if (!IsOwnDirectory(status)) return Refuse(EPERM);
  return !holding || policy.holdsInStickyShared || (status.st_mode & S_IWOTH) == 0 || Refuse(EPERM);
}

// The directories above start (whose status is below) up to the root, each
// reached by ".." from the one below it, so that no name on the way can be
// swapped: true when each may be on the way. The root is the directory whose
// ".." is itself.
bool OwnUpToTheRoot(int start, struct stat below) {
  int current = start;
  Descriptor reached;  // the directory current is, once above start
  for (;;) {
    Descriptor above(OpenAtRetrying(current, "..", kWalkFlags | O_DIRECTORY, 0));
    struct stat status;
    if (!above.IsOpen() || fstat(above.Get(), &status) != 0) return false;
    if (status.st_dev == below.st_dev && status.st_ino == below.st_ino) return true;
    if (!IsOwnDirectory(status)) return Refuse(EPERM);
    reached = std::move(above);
    current = reached.Get();
    below = status;
  }
}

// The directory a path starts from: the root for an absolute one, else the
// working directory, the directories above which are then on the way too.
// Not open on failure.
Descriptor OpenStart(bool absolute) {
  Descriptor start(OpenAtRetrying(AT_FDCWD, absolute ? "/" : ".", kWalkFlags | O_DIRECTORY, 0));
  if (!start.IsOpen() || absolute) return start;
  struct stat status;
  if (fstat(start.Get(), &status) != 0) return Descriptor();
  if (workingDirectoryJudged && status.st_dev == judgedDevice && status.st_ino == judgedInode) return start;
  if (!OwnUpToTheRoot(start.Get(), status)) return Descriptor();
  if (judgeWorkingDirectoryOnce) {
    workingDirectoryJudged = true;
    judgedDevice = status.st_dev;
    judgedInode = status.st_ino;
  }
  return start;
}

// The target of the symbolic link opened (O_PATH) as link.
bool ReadLink(int link, std::string& target) {
  char bytes[PATH_MAX];
  const ssize_t length = readlinkat(link, "", bytes, sizeof bytes);
  if (length < 0) return false;
  if (length == 0 || static_cast<std::size_t>(length) >= sizeof bytes) return Refuse(ENAMETOOLONG);
  target.assign(bytes, static_cast<std::size_t>(length));
  return true;
}

// The next name of rest from at on, at left behind it; false when only
// slashes are left.
bool NextName(const std::string& rest, std::size_t& at, std::string& name) {
  at = rest.find_first_not_of('/', at);
  if (at == std::string::npos) {
    at = rest.size();
    return false;
  }
  std::size_t end = rest.find('/', at);
  if (end == std::string::npos) end = rest.size();
  name.assign(rest, at, end - at);
  at = end;
  return true;
}

bool Found(Descriptor& directory, const std::string& name, OwnPlace& place) {
  place.directory = std::move(directory);
  place.name = name;
  return true;
}

}  // namespace

void JudgeWorkingDirectoryOnce() { judgeWorkingDirectoryOnce = true; }

bool IsOwnDirectory(const struct stat& status) {
  return S_ISDIR(status.st_mode) && (status.st_uid == geteuid() || status.st_uid == 0) &&
         ((status.st_mode & S_IWOTH) == 0 || (status.st_mode & S_ISVTX) != 0);
}

bool FindPlace(const std::string& path, const WalkPolicy& policy, OwnPlace& place) {
  if (path.empty() || path.find('\0') != std::string::npos) return Refuse(ENOENT);
  std::string rest = path;
  std::size_t at = 0;
  Descriptor directory = OpenStart(rest.front() == '/');
  if (!directory.IsOpen()) return false;
  int linksFollowed = 0;
  std::string name;
  for (;;) {
    // No name left, or a final "/", ".", "..": a directory, no file.
    if (!NextName(rest, at, name)) return Refuse(EISDIR);
    const bool last = rest.find_first_not_of('/', at) == std::string::npos;
    if (last && (at < rest.size() || name == "." || name == "..")) return Refuse(EISDIR);
    if (!JudgeDirectory(directory.Get(), last, policy)) return false;
    if (last && !policy.followsLinks) return Found(directory, name, place);
    Descriptor found(OpenAtRetrying(directory.Get(), name.c_str(), kWalkFlags, 0));
    if (!found.IsOpen()) return last && errno == ENOENT && Found(directory, name, place);
    struct stat status;
    if (fstat(found.Get(), &status) != 0) return false;
    if (S_ISLNK(status.st_mode)) {
      if (!policy.followsLinks || ++linksFollowed > kMostLinksFollowed) return Refuse(ELOOP);
      std::string target;
      if (!JudgeDirectory(directory.Get(), true, policy) || !ReadLink(found.Get(), target)) return false;
      target.append(rest, at, std::string::npos);
      rest = std::move(target);
      at = 0;
      if (rest.front() == '/') {
        directory = OpenStart(true);
        if (!directory.IsOpen()) return false;
      }
    } else if (!last) {
      if (!S_ISDIR(status.st_mode)) return Refuse(ENOTDIR);
      directory = std::move(found);
    } else {
      return !S_ISDIR(status.st_mode) ? Found(directory, name, place) : Refuse(EISDIR);
    }
  }
}
