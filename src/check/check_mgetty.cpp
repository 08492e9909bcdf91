/*
 * Judges mgetty's configuration files as a call would meet them and writes what it finds as report
 * lines. CheckMgetty starts a list of login configurations with the default one, CheckMgettyConfig
 * adds those that the main configuration names, and CheckLoginConfig then reads each distinct
 * path, so the main configuration has to come first. Both readers get their text through
 * ReadBounded, Lines and Words; a missing file passes in silence, an unreadable one gives a note.
 */
#include "check/check_mgetty.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "files/descriptor.h"
#include "files/file_calls.h"
#include "check/check_report.h"
#include "call/user_name.h"

namespace {

constexpr char kMgettyConfig[] = "/etc/mgetty/mgetty.config";
constexpr char kLoginConfig[] = "/etc/mgetty/login.config";
// More than any of these files holds; what lies beyond is not judged.
constexpr long kMostBytes = 64L * 1024;

// A variable set to nothing counts as unset, so an empty value cannot turn into an empty path.
std::string PathFrom(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0' ? value : fallback;
}

// Missing is kept apart from Unreadable because the callers say nothing of a file that is not
// there, but report one that is there and was not judged.
enum class Read { Missing, Unreadable, Done };

// Up to kMostBytes of a regular file, never waiting on a named pipe; why
// says what kept it unread.
Read ReadBounded(const std::string& path, std::string& text, std::string& why) {
  const Descriptor file(OpenWithoutWaiting(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC, 0));
  if (!file.IsOpen()) {
    // ENOENT alone means missing, and why stays empty; a refused permission or a bad directory on
    // the way counts as unreadable.
    if (errno == ENOENT) return Read::Missing;
    why = std::strerror(errno);
    return Read::Unreadable;
  }
  struct stat status;
  // Tested on the open descriptor, not on the path, so the file judged here is the one read below.
  if (fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    why = "it is not a regular file";
    return Read::Unreadable;
  }
  text.resize(kMostBytes);
  long got = 0;
  // One read may bring less than asked for, so reading goes on until the limit or the end of the
  // file. For a file of 100 bytes the first step gives 100 and the next 0, and text is then cut
  // from 65536 to 100 bytes.
  for (long step = 0; got < kMostBytes; got += step) {
    step = ReadRetrying(file.Get(), text.data() + got, kMostBytes - got);
    if (step < 0) {
      why = std::strerror(errno);
      return Read::Unreadable;
    }
    if (step == 0) break;
  }
  text.resize(static_cast<std::size_t>(got));
  return Read::Done;
}

// The views point into the caller's text, which must outlive them unchanged. Empty lines are kept,
// so that counting the views gives true line numbers: "a\n\nb\n" gives "a", "" and "b", and the
// last LF adds no fourth line.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The words of a line, split at spaces and TABs; none for a comment.
std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (true) {
    at = line.find_first_not_of(" \t\r", at);
    // A "#" makes a comment only where the first word would begin; in "port ttyS0 #x" the third
    // word is "#x".
    if (at == std::string_view::npos || (words.empty() && line[at] == '#')) break;
    // The last word has no separator after it, so the search gives npos, and min turns that into
    // the end of the line; the next pass then finds nothing more and stops.
    const std::size_t end = std::min(line.find_first_of(" \t\r", at), line.size());
    words.emplace_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

// A note and not a problem, so a file that this user cannot read does not change the exit status
// of the check. part is a whole clause that says what stays unjudged.
void NoteUnread(const char* what, const std::string& path, const std::string& why, const char* part) {
  ReportNote(std::string("mgetty's ") + what + " " + ShownPath(path) + " cannot be read by " + UserName(geteuid()) +
             " (" + why + "), so " + part + "; run tolva-node --check as root for that part");
}

void NoteFirstRing(const std::string& path, const std::string& where) {
  ReportNote("mgetty's " + ShownPath(path) + " has rings 1 in " + where +
             ": mgetty answers at the first ring, but the network sends the caller's number between the first and "
             "second ring, so it never reaches the getty and no call gets a number; set rings 2 (unless mgetty is "
             "started with -n)");
}

// What mgetty's configuration says of one section: the defaults (before the
// first port line) or a port's.
struct Section {
  std::string port;   // empty for the defaults
  std::string rings;  // empty when it has no rings line
};

// strtol takes the leading digits as a number, so "1" and "01" are one ring, "10" is not, and a
// word without digits gives 0 and passes.
bool RingsOnce(const std::string& rings) { return std::strtol(rings.c_str(), nullptr, 10) == 1; }

// rings as mgetty takes it for each port's section (the port's own line, else
// the defaults', else mgetty's own default of 1), and for the defaults where
// no port has a section; the login configurations the sections name
// (login-conf-file) go into loginConfigs.
void CheckMgettyConfig(std::vector<std::string>& loginConfigs) {
  const std::string path = PathFrom("TOLVA_MGETTY_CONFIG", kMgettyConfig);
  std::string text, why;
  const Read read = ReadBounded(path, text, why);
  if (read == Read::Missing) return;
  if (read == Read::Unreadable) {
    NoteUnread("configuration", path, why,
               "how many rings it waits, and the ports' login configurations, are not judged");
    return;
  }
  // The first entry stands for the defaults and exists before any line is read, so back() is valid
  // for a rings line above the first port line.
  std::vector<Section> sections(1);
  for (const std::string_view line : Lines(text)) {
    const std::vector<std::string> words = Words(line);
    if (words.empty()) continue;
    if (words[0] == "port") {
      // A port line without a name opens a section too; otherwise its rings would overwrite those
      // of the port before it.
      sections.push_back({.port = words.size() > 1 ? words[1] : "", .rings = ""});
    } else if (words[0] == "rings" && words.size() > 1) {
      // A later rings line in the same section replaces the earlier one.
      sections.back().rings = words[1];
    } else if (words[0] == "login-conf-file" && words.size() > 1) {
      loginConfigs.push_back(words[1]);
    }
  }
  // Taken only once the list is complete, since push_back may move the sections and leave a
  // reference dangling.
  const Section& defaults = sections.front();
  if (sections.size() == 1) {
    if (defaults.rings.empty()) {
      NoteFirstRing(path, "the defaults (no rings line there: mgetty's own default)");
    } else if (RingsOnce(defaults.rings)) {
      NoteFirstRing(path, "the defaults");
    }
    return;
  }
  // Starts after the defaults, which count only through the ports that have no rings of their own.
  // With rings 2 in the defaults, a port without a rings line gets no note, and a port with rings
  // 1 does.
  for (auto section = sections.begin() + 1; section != sections.end(); ++section) {
    const std::string where = "port " + ShownPath(section->port);
    if (!section->rings.empty()) {
      if (RingsOnce(section->rings)) NoteFirstRing(path, where);
    } else if (defaults.rings.empty()) {
      NoteFirstRing(path, where + " (no rings line there nor in the defaults: mgetty's own default)");
    } else if (RingsOnce(defaults.rings)) {
      NoteFirstRing(path, where + " (no rings line there: the defaults')");
    }
  }
}

// Compares the whole last part of the path: "/usr/bin/tolva-node" matches,
// "/usr/bin/my-tolva-node" does not, and a name without a slash is compared from its start.
bool EndsWithName(const std::string& program, std::string_view name) {
  const std::size_t slash = program.rfind('/');
  return program.substr(slash == std::string::npos ? 0 : slash + 1) == name;
}

// The node itself, its wrapper, or a script that names either.
bool StartsTheNode(const std::string& program) {
  if (EndsWithName(program, "tolva-node") || EndsWithName(program, "bbs-startup")) return true;
  std::string text, why;
  // A program not given by its full path is judged by name alone, and one that cannot be read
  // counts as not starting the node.
  if (program.empty() || program[0] != '/' || ReadBounded(program, text, why) != Read::Done) return false;
  // rfind with position 0 tests the start only. Without "#!" there, a file that merely contains
  // the name is not taken for a wrapper script.
  return text.rfind("#!", 0) == 0 &&
         (text.find("tolva-node") != std::string::npos || text.find("bbs-startup") != std::string::npos);
}

// Goes by the user number, so another name with uid 0 counts as root too; a name the system does
// not know does not.
bool IsRoot(const std::string& user) {
  if (user == "-") return true;
  const passwd* entry = getpwnam(user.c_str());
  return entry != nullptr && entry->pw_uid == 0;
}

// username userid utmp_entry login_program [arguments]
void JudgeLoginLine(const std::string& said, const std::vector<std::string>& words) {
  // words must hold at least four entries, which CheckLoginConfig makes sure of before the call.
  const std::string& user = words[1];
  const std::string& program = words[3];
  // Each finding gets its own line, and the ok line is written only when there was none.
  bool sound = true;
  if (IsRoot(user)) {
    sound = false;
    ReportProblem(said + " starts " + ShownPath(program) + " as root (its user is " + Shown(user) +
                  "): the node then acts with root's rights on the BBS user's files; name the BBS's user in the "
                  "line's second field");
  }
  // Starts at the utmp entry (2) and passes over the program (3). In "* bbs @ /usr/bin/tolva-node
  // -x" the "@" is reported here and "-x" by the next loop; an argument "-@" is reported by both.
  for (std::size_t at = 2; at < words.size(); ++at) {
    if (at == 3 || words[at].find('@') == std::string::npos) continue;
    sound = false;
    ReportProblem(said + " holds " + Shown(words[at]) +
                  ": mgetty puts the name the caller typed in place of \"@\", so the caller's own text reaches the "
                  "node; write - for the utmp entry and take \"@\" out of the arguments");
  }
  for (std::size_t at = 4; at < words.size(); ++at) {
    if (words[at][0] != '-') continue;
    sound = false;
    ReportProblem(said + " gives " + ShownPath(program) + " the argument " + Shown(words[at]) +
                  ": tolva-node refuses an argument that begins with \"-\" (exit status 2) and no BBS starts; take "
                  "it out");
  }
  if (sound) ReportOk(said + " starts " + ShownPath(program) + " as the user " + ShownPath(user));
}

void CheckLoginConfig(const std::string& path) {
  std::string text, why;
  const Read read = ReadBounded(path, text, why);
  if (read == Read::Missing) return;
  if (read == Read::Unreadable) {
    NoteUnread("login.config", path, why, "the lines that start the node are not judged");
    return;
  }
  int number = 0;
  for (const std::string_view line : Lines(text)) {
    // Counts blank and comment lines as well, so the number matches what an editor shows.
    ++number;
    const std::vector<std::string> words = Words(line);
    // The size test has to come first, as a shorter line has no words[3].
    if (words.size() < 4 || !StartsTheNode(words[3])) continue;
    JudgeLoginLine("line " + std::to_string(number) + " of mgetty's " + ShownPath(path), words);
  }
}

}  // namespace

void CheckMgetty() {
  std::vector<std::string> loginConfigs = {PathFrom("TOLVA_MGETTY_LOGIN_CONFIG", kLoginConfig)};
  CheckMgettyConfig(loginConfigs);
  for (auto config = loginConfigs.begin(); config != loginConfigs.end(); ++config) {
    // Looks only at the entries before this one, so a path named by several ports is judged once,
    // at its first place. With A, B, A the third is found at the start and skipped. Paths are
    // compared as text.
    if (std::find(loginConfigs.begin(), config, *config) == config) CheckLoginConfig(*config);
  }
}
