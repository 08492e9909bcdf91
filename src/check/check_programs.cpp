/*
 * Tells whether the programs and the terminal set for a call can be used, and by which user.
 * CheckBbs and CheckTolvaProgram both rely on FindProgram, which repeats the search an exec would
 * make without starting anything and hands back a path together with errno. The checks do not
 * depend on one another, but all but the first read the node's settings, which must be filled in
 * before.
 */
#include "check/check_programs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "call/bbs_command.h"
#include "check/check_report.h"
#include "call/named_terminal.h"
#include "call/node_context.h"
#include "call/user_name.h"

namespace {

// Where the exec looks when PATH is unset (the C library's default).
constexpr char kDefaultSearchPath[] = "/bin:/usr/bin";

// stat follows links, so a link to a program counts. The test for a regular file is needed because
// a directory usually has execute permission too.
bool IsProgram(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) == 0;
}

// The program name names, found as the exec finds it: as written when it
// holds a "/", else in each directory of PATH in turn (an empty one is the
// working directory). False with errno ENOENT when there is none, EACCES when
// only files that cannot be run were found.
bool FindProgram(const std::string& name, std::string& found) {
  if (name.find('/') != std::string::npos) {
    // Set before the test, so that the caller can name the file even when it cannot be run.
    found = name;
    if (IsProgram(name)) return true;
    struct stat status;
    // A file that is there but cannot be run gives EACCES; otherwise the reason stat gave is kept.
    errno = stat(name.c_str(), &status) == 0 ? EACCES : errno;
    return false;
  }
  const char* searchPath = std::getenv("PATH");
  const std::string directories = searchPath != nullptr ? searchPath : kDefaultSearchPath;
  bool seen = false;
  for (std::size_t at = 0;;) {
    const std::size_t end = directories.find(':', at);
    // With PATH "/bin::/usr/bin" the parts are "/bin", "" and "/usr/bin", and the middle one
    // becomes "." below. A colon at the very end gives one last empty part as well.
    const std::string directory = directories.substr(at, end == std::string::npos ? std::string::npos : end - at);
    const std::string candidate = (directory.empty() ? "." : directory) + "/" + name;
    if (IsProgram(candidate)) {
      found = candidate;
      return true;
    }
    struct stat status;
    // Only the first file that cannot be run is remembered, for the report. The search goes on,
    // because a later directory may hold one that can.
    if (stat(candidate.c_str(), &status) == 0 && !S_ISDIR(status.st_mode) && !seen) {
      seen = true;
      found = candidate;
    }
    if (end == std::string::npos) break;
    at = end + 1;
  }
  // Set at the very end, since the stat calls in the loop leave errno at whatever the last
  // candidate gave.
  errno = seen ? EACCES : ENOENT;
  return false;
}

// For display only: words are joined by single spaces without quotes, so a word that holds a space
// can no longer be told from two.
std::string Joined(const std::vector<std::string>& words) {
  std::string joined;
  for (const std::string& word : words) joined += (joined.empty() ? "" : " ") + word;
  return joined;
}

}  // namespace

// Running as root is a note and does not fail the check, because a call still works that way.
void CheckRunningUser() {
  if (geteuid() == 0) {
    ReportNote(
        "tolva-node runs as root: it makes its own files (LOGFILE, the position record, the console log) with the "
        "rights of the node directory's owner, and Tolva's run takes that user; name the BBS's user in "
        "login.config (its second field), so that the node runs as that user and root has no part in a call");
  } else {
    ReportOk("tolva-node runs as " + UserName(geteuid()));
  }
}

void CheckBbs() {
  // Split into words as a command, so that only the first word is looked up as the program and the
  // rest are shown as its arguments.
  const std::vector<std::string> words = BbsWords(node.environment.bbs, "");
  if (words.empty()) {
    ReportProblem("BBS names no program; a call does not start the BBS; set BBS in the node's wrapper");
    return;
  }
  std::string found;
  if (FindProgram(words.front(), found)) {
    ReportOk("BBS: " + ShownPath(words.front()) + " is " + ShownPath(found) + ", which can be run; a call starts " +
             ShownPath(Joined(words)) + ", the login word in front of the first switch when Tolva knows the caller");
  } else if (errno == EACCES) {
    ReportProblem("BBS: " + ShownPath(found) + " cannot be run (" + std::strerror(EACCES) +
                  "); a call ends with exit status 126; make it executable, or name the BBS's program");
  } else {
    ReportProblem("BBS: the program " + ShownPath(words.front()) +
                  " is not found (on PATH when it holds no \"/\"); a call ends with exit status 127; name the BBS's "
                  "program in BBS");
  }
}

void CheckTolvaProgram() {
  const std::string& tolva = node.environment.tolva;
  // Without TOLVA the call uses Tolva's own run, so there is nothing to judge and no line is
  // written.
  if (tolva.empty()) return;
  std::string found;
  if (FindProgram(tolva, found)) {
    ReportOk("TOLVA: the run execs " + ShownPath(found) + " in place of Tolva's own run");
  } else {
    ReportProblem("TOLVA " + ShownPath(tolva) + " cannot be run (" + std::strerror(errno) +
                  "); a call starts the BBS without auto-login; leave TOLVA unset, or name the tolva program");
  }
}

void CheckTerminal() {
  const std::string& terminal = node.environment.terminal;
  if (terminal.empty()) return;
  const std::string said = "TOLVA_TERMINAL " + ShownPath(terminal);
  // This value is a keyword and not a device path, so it must be caught before the terminal is
  // judged.
  if (terminal == kOwnTerminal) {
    ReportNote(said + ": the run stays on the node's own terminal, for trying by hand; leave it unset for calls");
    return;
  }
  struct stat status;
  // Also fills status, which the message about the owner below reads.
  const NamedTerminal judged = JudgeNamedTerminal(status);
  if (judged == NamedTerminal::NotTerminal) {
    ReportProblem(said + " is not a terminal; the run goes to the console log; name the terminal, or leave it unset");
  } else if (judged == NamedTerminal::NotTheUsers) {
    ReportProblem(said + " is not the node's user's to read and write (it belongs to " + UserName(status.st_uid) +
                  "); the run goes to the console log; give the terminal to " + UserName(geteuid()));
  } else {
    ReportOk(said + " is a terminal of the node's user; the run shows Tolva's screen there");
  }
}
