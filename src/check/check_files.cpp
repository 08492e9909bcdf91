#include "check/check_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "files/owner_only_file.h"
#include "files/resolve_path.h"
#include "files/user_record_layout.h"
#include "check/check_report.h"
#include "call/node_context.h"
#include "call/node_directory.h"
#include "program/context.h"

namespace {

// The file a configuration value names, found as the run finds it.
std::string Found(const ShortText& value) {
  std::string path;
  ResolvePath(value.View(), path);
  return path;
}

bool CanUse(const std::string& path, int mode) { return faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0; }

// A file the run writes through its name: one that exists must be writable,
// a missing one needs a directory it may be made in. False, with errno, when
// it cannot be.
bool CanWrite(const std::string& path, bool& exists) {
  struct stat status;
  exists = stat(path.c_str(), &status) == 0;
  if (exists) {
    if (S_ISDIR(status.st_mode)) {
      errno = EISDIR;
      return false;
    }
    return CanUse(path, W_OK);
  }
  return errno == ENOENT && CanUse(DirectoryOf(path), W_OK | X_OK);
}

// A directory that any user may write (with the sticky bit or not), such as
// /tmp.
bool OthersMayWrite(const std::string& directory) {
  struct stat status;
  return stat(directory.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && (status.st_mode & S_IWOTH) != 0;
}

void NoteSharedDirectory(const char* keyword, const std::string& path) {
  const std::string directory = DirectoryOf(path);
  if (!OthersMayWrite(directory)) return;
  ReportNote(std::string(keyword) + " " + ShownPath(path) + " is in " + ShownPath(directory) +
             ", a directory others may write: another user can put a file or a link of theirs in its place; keep it "
             "in a directory of the BBS's user, never /tmp");
}

void CheckOutput() {
  const std::string path = Found(program.settings.OutputFile);
  const std::string said = "OUTPUT " + ShownPath(path);
  bool exists = false;
  if (!CanWrite(path, exists)) {
    ReportProblem(said + " cannot be written (" + std::strerror(errno) +
                  "); Tolva's run ends with \"Could not write to OUTPUT file\"; let the node's user write it");
  } else {
    ReportOk(said + (exists ? " can be written" : " does not exist yet; Tolva's run makes it") +
             "; each run writes the caller's number there");
    NoteSharedDirectory("OUTPUT", path);
  }
}

void CheckUserFile() {
  const std::string path = Found(program.settings.UserFile);
  const std::string said = "USERBBS " + ShownPath(path);
  struct stat status;
  if (stat(path.c_str(), &status) != 0 || !CanUse(path, R_OK)) {
    ReportProblem(said + " cannot be read (" + std::strerror(errno) +
                  "); Tolva's run ends with \"Cannot open ... for input!\"; name the BBS's user file, readable by "
                  "the node's user");
    return;
  }
  if (!S_ISREG(status.st_mode)) {
    ReportProblem(said + " is not a regular file; name the BBS's user file");
    return;
  }
  const long long records = status.st_size / kUserRecordBytes;
  const long long rest = status.st_size % kUserRecordBytes;
  const std::string size = said + " can be read and holds " + std::to_string(records) +
                           (records == 1 ? " record" : " records") + " of " + std::to_string(kUserRecordBytes) +
                           " bytes";
  if (records == 0) {
    ReportNote(size + ": no caller is found, every call starts without auto-login");
  } else if (rest != 0) {
    ReportNote(size + " and ends in a fragment of " + std::to_string(rest) + " bytes, which is not read");
  } else {
    ReportOk(size);
  }
}

void CheckBatch() {
  const std::string path = Found(program.settings.BatchFile);
  const std::string directory = DirectoryOf(path);
  const std::string said = "BATCH " + ShownPath(path);
  struct stat status;
  std::string why;
  const bool found = stat(directory.c_str(), &status) == 0;
  if (found && !S_ISDIR(status.st_mode)) {
    why = "not a directory";
  } else if (!found || !CanUse(directory, W_OK | X_OK)) {
    why = std::strerror(errno);
  }
  if (!why.empty()) {
    ReportProblem(said + ": its directory " + ShownPath(directory) + " cannot be written (" + why +
                  "); a call cannot remove the old batch file nor Tolva write the new one; let the node's user "
                  "write it");
    return;
  }
  bool exists = false;
  if (!program.settings.AllowPassword && !CanWrite(path, exists)) {
    ReportProblem(said + " cannot be written (" + std::strerror(errno) + "); let the node's user write it");
    return;
  }
  ReportOk(said + ", in the directory " + ShownPath(directory) +
           ", which the node's user may write: a call removes the old batch file, Tolva writes the login line");
  if (!program.settings.AllowPassword) {
    NoteSharedDirectory("BATCH", path);
    return;
  }
  if (OwnerOnlyFileAllowed(path)) {
    ReportOk("ALLOWPASSWORD is YES and every directory on BATCH's way passes the password file's rules");
  } else if (errno != EACCES) {
    ReportProblem("ALLOWPASSWORD is YES, and BATCH " + ShownPath(path) + " is refused (" + std::strerror(errno) +
                  "); Tolva's run ends with \"Cannot open ... for output!\"");
  } else {
    ReportProblem(
        "ALLOWPASSWORD is YES, and BATCH " + ShownPath(path) +
        " is refused: a directory on its way belongs to another user than root or the node's, or may be written "
        "by others (the one that holds it, even with the sticky bit), so Tolva's run ends with \"Cannot "
        "open ... for output!\"; keep BATCH in a directory that only the BBS's user may write");
  }
}

void CheckTolvaBatch() {
  const std::string& batch = node.environment.batch;
  if (batch.empty()) return;
  const std::string found = Found(program.settings.BatchFile);
  if (batch == found) {
    ReportOk("TOLVA_BATCH " + ShownPath(batch) + " is BATCH's file: a call removes it before the run");
  } else {
    ReportNote("TOLVA_BATCH " + ShownPath(batch) + " is not BATCH's file " + ShownPath(found) +
               ": a call removes TOLVA_BATCH before the run, and Tolva writes BATCH; leave TOLVA_BATCH unset");
  }
}

}  // namespace

void CheckRunFiles() {
  CheckOutput();
  if (program.settings.DisableAutologin) {
    // The run ends after OUTPUT: what it would read or write next is not judged.
    ReportOk(
        "DISABLE_AUTOLOGIN is YES: Tolva's run writes the caller's number to OUTPUT and neither looks the caller up "
        "in USERBBS nor writes BATCH, so a call logs no caller in");
  } else {
    CheckUserFile();
    CheckBatch();
  }
  CheckTolvaBatch();
}
