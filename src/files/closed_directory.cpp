/*
 * Judges the open descriptor through fstat, not a path, so a rename meanwhile cannot change which
 * directory is judged.
 */
#include "files/closed_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

bool IsClosedDirectory(int directory) {
  struct stat status;
  if (fstat(directory, &status) != 0) return false;
  if (S_ISDIR(status.st_mode) && (status.st_uid == geteuid() || status.st_uid == 0) &&
      (status.st_mode & S_IWOTH) == 0) {
    return true;
  }
  errno = EPERM;
  return false;
}
