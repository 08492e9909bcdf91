// tolva-node --check, run with a node's environment in a node's directory:
// one line an item, each beginning with "ok", "note" or "problem"; exit 0
// when a call would work, 1 when there is a problem; and nothing written, in
// every case: the directory's entries, their kinds, modes, bytes and link
// targets are the same before and after, and no console log is made.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "harness/pty_run.h"
#include "harness/temp_dir.h"
#include "harness/user_record.h"

#ifdef TOLVA_NODE_BINARY

namespace {

// Runs the node program with --check in freshly made node directories and compares its report and
// exit status with a table of expected results. A row of kCases names the user the program runs
// as, a function that alters a working Node, the exit status and lines the report must hold. The
// test body builds the Node, applies the row, gives the directory to nobody where the row asks for
// that, and only then records the Tree, so the set-up is not taken for a change made by the
// program. Check runs the program and splits its output, Found matches the expected lines, and a
// second Tree must equal the first. Rows share no directory, so their order does not matter.
constexpr uid_t kNobody = 65534;
// The name the node takes in its own directory while TOLVA_CONSOLE_LOG is unset, as Node leaves
// it.
const std::string kConsoleLog = "tolva-console.log";
// The mark by which the node knows a LOGFILE as its own. It must agree with the program's text: a
// NODE.LOG that begins otherwise is a problem under the getty source, because a call would not
// replace it.
const std::string kOwnFirstLine = "; bbs-startup: the caller-ID lines of this call alone; rewritten for every call\r\n";
// Its length matters: 15 + 25 + 23 = 63 bytes, CR LF included. The rows that expect "offset 63" or
// "63 bytes" must change with it.
const std::string kMailerLog = "12:00:05 RING\r\n12:00:06 NMBR = 5551234\r\n12:00:09 CONNECT 2400\r\n";
// Compared as a whole line by the rows run as root, so a change of wording in the program must be
// made here too. It stands before kCases because that table copies it while the globals are
// initialised in order.
const std::string kRootNote =
    "note: tolva-node runs as root: it makes its own files (LOGFILE, the position record, the console log) with the "
    "rights of the node directory's owner, and Tolva's run takes that user; name the BBS's user in login.config (its "
    "second field), so that the node runs as that user and root has no part in a call";

// The configuration's lines, each given its CR LF.
std::string Config(const std::vector<std::string>& lines) {
  std::string text;
  // Tolva ends a line at CR LF only. Rows that append raw text to Config's result must therefore
  // bring their own "\r\n", unless a bare LF is what they test.
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

const std::vector<std::string> kConfigLines = {
    "LOGFILE node.log",   "OUTPUT callerid.txt", "USERBBS user.bbs", "AREACODE 604",
    "MODEMSTRING NMBR =", "LOADMAX max -p1 -w",  "BATCH login.bat",
};

// The node's environment, NAME to value; a name mapped to nullptr is unset.
using Environment = std::map<std::string, const char*>;

// A node in a fresh directory where a call would work: the getty source with
// a number, the configuration, the user file (two records) and a stand-in
// BBS on PATH; LOGFILE, OUTPUT, the batch file and the console log not made
// yet.
struct Node {
  // Must stay the first member: members are built in the order of declaration, and path's
  // initialiser already calls dir.File.
  e2e::TempDir dir;
  // The values are bare pointers and are not owned, so whatever a row stores must live until Check
  // has run; string literals do. A temporary string's c_str() would dangle.
  Environment env;
  // Owns the characters that env's PATH entry points to. A copied Node would still point into the
  // original's path, so the helpers and rows take a Node by reference.
  std::string path;

  // The directory's bin comes first on PATH, so that BBS's bare program name max-3.03 is found
  // there before the system's directories are searched.
  Node() : path(dir.File("bin") + ":/usr/bin:/bin") {
    dir.Write("tolva.cfg", Config(kConfigLines));
    // Two records of 240 bytes make 480, the count the all-right row expects. The second holds the
    // number of CALLER_ID, 5551234, with the configuration's area code 604.
    dir.Write("user.bbs", e2e::UserRecord("Olga Other", "250 555 0142", "") +
                              e2e::UserRecord("Sam Q Sample", "(604)555-1234", "!secret"));
    dir.Write("bin/max-3.03", "#!/bin/sh\n");
    // Without an execute bit the program would report that the BBS cannot be run and exit with 1,
    // and rows that expect 0 would fail.
    chmod(dir.File("bin/max-3.03").c_str(), 0755);
    // The names mapped to nullptr are listed, not left out, so that a value in the tester's own
    // environment does not decide a row's result.
    env = {
        {"PATH", path.c_str()},
        {"TOLVA_CONFIG", "tolva.cfg"},
        {"BBS", "max-3.03 -w -p1"},
        {"CALLER_ID_SOURCE", "getty"},
        {"CALLER_ID", "5551234"},
        {"MAILER_LOG", nullptr},
        {"TOLVA_BATCH", nullptr},
        {"TOLVA_CONSOLE_LOG", nullptr},
        {"TOLVA_TERMINAL", nullptr},
        {"TOLVA", nullptr},
        {"DEVICE", nullptr},
        // mgetty's files in the node's directory, made only by a row.
        {"TOLVA_MGETTY_CONFIG", "mgetty.config"},
        {"TOLVA_MGETTY_LOGIN_CONFIG", "login.config"},
    };
  }
};

// The target is stored as given. A relative one such as "record" is resolved from the link's own
// directory, so it stays inside the node's directory.
void Link(const Node& node, const std::string& target, const std::string& name) {
  ASSERT_EQ(symlink(target.c_str(), node.dir.File(name).c_str()), 0) << name;
}

// Sets the bits exactly, since chmod, unlike mkdir, is not cut down by the umask. It follows
// links, so name should be the file itself.
void Mode(const Node& node, const std::string& name, mode_t mode) {
  ASSERT_EQ(chmod(node.dir.File(name).c_str(), mode), 0) << name;
}

// Sets the group to the same number as the user. lchown acts on a link itself, not its target;
// giving a file away needs root, so only rows run as root use this.
void Owner(const Node& node, const std::string& name, uid_t owner) {
  ASSERT_EQ(lchown(node.dir.File(name).c_str(), owner, owner), 0) << name;
}

// MAILER_LOG with its position record, as a call leaves them: at the log's
// end.
void MailerLogRecorded(Node& node) {
  // Node starts with the getty source, so the source, the log's name and the getty's number all
  // have to be changed for the mailer's log to be used.
  node.env["CALLER_ID_SOURCE"] = "log";
  node.env["MAILER_LOG"] = "mailer.log";
  node.env["CALLER_ID"] = nullptr;
  node.dir.Write("mailer.log", kMailerLog);
  // Taken after the log is written, because the record must hold the device, inode and size of
  // that very file.
  struct stat status {};
  ASSERT_EQ(stat(node.dir.File("mailer.log").c_str(), &status), 0);
  // One line of device, inode, offset and log name, here ending in "63 mailer.log". With the
  // offset equal to the size, the next call has 0 new bytes to take, which is what
  // MailerLogAllRight expects.
  node.dir.Write("NODE.LOG.position", std::to_string(status.st_dev) + " " + std::to_string(status.st_ino) + " " +
                                          std::to_string(status.st_size) + " mailer.log\n");
  // With MAILER_LOG set, LOGFILE is the node's to rewrite, so it has to begin with the node's line
  // or the report would hold a problem.
  node.dir.Write("NODE.LOG", kOwnFirstLine);
}

// LOGFILE alone as the mailer's log (NODE.LOG, one call's lines); with
// OUTPUT in outputDirectory (made when not empty), where the node keeps its
// record of LOGFILE.
void LogFileAlone(Node& node, const std::string& outputDirectory = "") {
  // MAILER_LOG stays unset, as Node leaves it; source log without it is what makes LOGFILE itself
  // the mailer's log.
  node.env["CALLER_ID_SOURCE"] = "log";
  node.env["CALLER_ID"] = nullptr;
  // Holds the mailer's lines without the node's first line. Under this source that is right, while
  // under the getty source the same content is a problem.
  node.dir.Write("NODE.LOG", kMailerLog);
  if (outputDirectory.empty()) return;
  std::vector<std::string> lines = kConfigLines;
  // Position 1 is the OUTPUT line. With "run" it becomes "OUTPUT run/callerid.txt", and the record
  // is then looked for at run/NODE.LOG.position.
  lines[1] = "OUTPUT " + outputDirectory + "/callerid.txt";
  node.dir.Write("tolva.cfg", Config(lines));
  // Mode 0755 keeps others from writing there; a directory others may write is refused as a place
  // for the record. The directory has to exist before LogFileRecorded can put a record in it.
  ASSERT_EQ(mkdir(node.dir.File(outputDirectory).c_str(), 0755), 0);
}

// The record of LOGFILE alone at name, as a call leaves it: at NODE.LOG's end.
void LogFileRecorded(Node& node, const std::string& name) {
  // Needs the NODE.LOG that LogFileAlone wrote, so call that first. Lines added to the log
  // afterwards count as new ones for the next call.
  struct stat status {};
  ASSERT_EQ(stat(node.dir.File("NODE.LOG").c_str(), &status), 0);
  // The last field is NODE.LOG wherever the record itself lies: it names the log, and a record
  // naming another log is not accepted.
  node.dir.Write(name, std::to_string(status.st_dev) + " " + std::to_string(status.st_ino) + " " +
                           std::to_string(status.st_size) + " NODE.LOG\n");
}

// Every entry under the directory, links not followed: its kind, mode, and
// its bytes or its link's target.
std::map<std::string, std::string> Tree(const e2e::TempDir& dir) {
  // Ordered by path and compared with ==, so a new, removed or changed entry shows as a
  // difference. Times and group ids are left out and would not be noticed.
  std::map<std::string, std::string> tree;
  struct stat top {};
  // EXPECT and not ASSERT, because gtest's ASSERT macros can only be used in a function that
  // returns void.
  EXPECT_EQ(lstat(dir.Path().c_str(), &top), 0);
  // The iterator below does not yield the top directory, so its mode and owner are added here
  // under ".".
  tree["."] = std::to_string(top.st_mode) + " " + std::to_string(top.st_uid);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path())) {
    const std::string path = entry.path().lexically_relative(dir.Path());
    struct stat status {};
    // lstat describes a link itself, so a link replaced by a copy of its target shows as a change.
    EXPECT_EQ(lstat(entry.path().c_str(), &status), 0) << path;
    // st_mode holds the file type along with the permission bits, so one number covers both kind
    // and mode.
    const std::string kind = std::to_string(status.st_mode) + " " + std::to_string(status.st_uid) + " ";
    if (S_ISLNK(status.st_mode)) {
      tree[path] = kind + "link to " + std::filesystem::read_symlink(entry.path()).string();
    } else if (S_ISREG(status.st_mode)) {
      // Read by the test's own user. Files made unreadable with 0200 or 0 occur only in rows run
      // as nobody, and there the test itself is root and can still read them.
      tree[path] = kind + e2e::ReadFileBytes(entry.path());
    } else {
      // Directories and named pipes are recorded by kind and owner alone. Opening a pipe nobody
      // writes to would block the test.
      tree[path] = kind;
    }
  }
  return tree;
}

// Root is not held back by permission bits and gets an extra note in the report. A row that
// expects a refused access therefore uses Nobody, one that must have no note uses NotRoot, and
// Self is for rows whose result is the same for either user.
enum class RunAs {
  Self,                    // the test's own user
  Root,                    // needs root
  Nobody,                  // needs root: the directory is given to nobody first
  NotRoot,                 // nobody when the test runs as root, else the test's own user
  RootInNobodysDirectory,  // needs root: the directory is given to nobody, and root runs the node
};

struct CheckRun {
  // Stays -1 until a result is stored, which no row expects.
  int exitCode = -1;
  std::vector<std::string> lines;
  // The output and the harness's own account of the run, printed with a failed check.
  std::string dump;
};

// Builds the command, directory and environment from the node, runs the program once and cuts its
// standard output into lines. It judges nothing itself. For Nobody it relies on the caller having
// given the directory away already.
CheckRun Check(Node& node, RunAs runAs) {
  // Root and RootInNobodysDirectory are not listed: both start the program with the test's own
  // rights, and they differ only in who owns the directory.
  const bool asNobody = runAs == RunAs::Nobody || (runAs == RunAs::NotRoot && geteuid() == 0);
  e2e::RunOptions options;
  options.argv = {TOLVA_NODE_BINARY, "--check"};
  if (asNobody) {
    // Put in front, so setpriv drops the user, the group and the extra groups and then starts the
    // node. The ids are kNobody written as text and must agree with it, or the run's user would
    // not own the directory.
    options.argv.insert(options.argv.begin(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  }
  // The configuration and environment name files by relative paths, which resolve only from here;
  // the report repeats them in that short form.
  options.cwd = node.dir.Path();
  // A null value goes in as the bare name, without "=". That keeps an unset variable apart from
  // one set to an empty value, which would be "NAME=".
  for (const auto& [name, value] : node.env) options.env.push_back(value != nullptr ? name + "=" + value : name);
  // A terminal normally turns LF into CR LF on output. In a file the lines keep their bare LF, so
  // exact comparison works after splitting at LF.
  options.stdoutToFile = true;
  const e2e::RunResult result = e2e::RunInPty(options);
  CheckRun run;
  run.exitCode = result.exitCode;
  run.dump = result.stdoutText + "\n" + result.Dump();
  // For "ok: a\nnote: b\n", 14 bytes, the ends found are 5 and 13; start moves from 0 to 6 to 14
  // and the loop stops without an empty last line. Empty output gives no lines.
  for (std::size_t start = 0; start < result.stdoutText.size();) {
    std::size_t end = result.stdoutText.find('\n', start);
    // Keeps a last line that lacks its LF. start then becomes one past the size, which also ends
    // the loop.
    if (end == std::string::npos) end = result.stdoutText.size();
    run.lines.push_back(result.stdoutText.substr(start, end - start));
    start = end + 1;
  }
  return run;
}

// A line expected: exactly this line, or a line of this kind holding this
// piece.
struct Expected {
  std::string kind;  // "" for an exact line
  std::string text;
};

// For wording that is the same in every run. Where a line holds a temporary path, or only part of
// it matters, the three functions below take a piece instead.
Expected Line(const std::string& line) { return {"", line}; }
Expected Ok(const std::string& piece) { return {"ok", piece}; }
Expected Note(const std::string& piece) { return {"note", piece}; }
Expected Problem(const std::string& piece) { return {"problem", piece}; }

// One matching line is enough, wherever it stands: neither the order of the report nor repeated
// lines are checked.
bool Found(const std::vector<std::string>& lines, const Expected& expected) {
  for (const std::string& line : lines) {
    // rfind with position 0 can match only at the start of the line, so it tests a prefix.
    // Problem("cannot be run") thus accepts a line starting "problem: " that holds those words,
    // but not a note with the same words.
    if (expected.kind.empty()
            ? line == expected.text
            : line.rfind(expected.kind + ": ", 0) == 0 && line.find(expected.text) != std::string::npos) {
      return true;
    }
  }
  return false;
}

// One row of the table. The lines listed need not be the whole report; what is not listed goes
// unchecked unless onlyOk is set.
struct Case {
  // Becomes part of the gtest name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  RunAs runAs;
  // Runs on the finished Node before ownership is changed and before the first Tree, so it may
  // write, remove or link files freely.
  std::function<void(Node&)> setUp;
  // 0 or 1. It also tells the test whether the report must hold a line of the problem kind.
  int exitCode;
  std::vector<Expected> lines;
  // Rows that set this run as NotRoot, because a run as root adds kRootNote and would fail them.
  bool onlyOk = false;  // no note and no problem
};

// Rows start from a Node that works and change as little as they can, so the listed line can be
// put down to that change. The lambdas run later, inside the test, and reach the globals above
// without a capture.
const Case kCases[] = {
    // Everything right.
    {"GettySourceAllRight",
     RunAs::NotRoot,
     [](Node&) {},
     0,
     {Ok("tolva-node runs as "), Line("ok: LOGFILE is \"NODE.LOG\", the file NODE.LOG"),
      Line("ok: MODEMSTRING is \"NMBR =\""), Line("ok: ALLOWPASSWORD is NO"),
      Ok("CALLER_ID_SOURCE is getty: a call takes the number the getty hands over in CALLER_ID, the exact source"),
      Line("ok: CALLER_ID \"5551234\" gives LOGFILE the line \"NMBR = 5551234\""),
      Line("ok: LOGFILE NODE.LOG does not exist yet; a call writes it afresh with this call's caller-ID lines"),
      Line("ok: USERBBS user.bbs can be read and holds 2 records of 240 bytes"),
      Line("ok: the console log tolva-console.log does not exist yet; the first call makes it, mode 0600, and each "
           "call appends to it"),
      Ok("BBS: max-3.03 is " /* the stand-in on PATH */)},
     true},
    {"MailerLogAllRight",
     RunAs::NotRoot,
     MailerLogRecorded,
     0,
     {Line("ok: MAILER_LOG mailer.log is a regular file that can be read; of the lines the mailer added since the "
           "previous call, a call passes on this call's caller-ID line alone (the newest line holding MODEMSTRING "
           "while the last call rang, before its CONNECT)"),
      Line("ok: LOGFILE NODE.LOG is the node's own (it begins with the node's first line); a call writes it afresh "
           "with this call's caller-ID lines"),
      Line("ok: the position record NODE.LOG.position is the node's own: the next call takes the 0 bytes MAILER_LOG "
           "gained after offset 63")},
     true},
    {"RunAsRoot",
     RunAs::Root,
     [](Node&) {},
     0,
     {Line(kRootNote), Line("note: the node's directory . is root's: Tolva's run keeps root's rights; give the "
                            "directory to the BBS's user so that the run has that user's rights alone")}},
    {"RunAsRootInTheBbsUsersDirectory",
     RunAs::RootInNobodysDirectory,
     [](Node&) {},
     0,
     {Line(kRootNote), Line("ok: the node's directory . is nobody (uid 65534), group 65534's: the node makes its own "
                            "files with that user's rights, and Tolva's run takes that user's ids and groups")}},
    {"RunAsRootWithOutputWhereOthersMayWrite",
     RunAs::Root,
     [](Node& node) {
       // The directory shared exists and the file does not, which is why the expected text has
       // shared in small letters and CALLERID.TXT in capitals.
       std::vector<std::string> lines = kConfigLines;
       lines[1] = "OUTPUT shared/callerid.txt";
       node.dir.Write("tolva.cfg", Config(lines));
       ASSERT_EQ(mkdir(node.dir.File("shared").c_str(), 0777), 0);
       // mkdir's mode is reduced by the umask, so the bits are set again. 01777 is the mode usual
       // for /tmp: others may write, and the sticky bit does not make the directory acceptable.
       Mode(node, "shared", 01777);
     },
     1,
     {Problem("Tolva's run would have root's rights (the node's directory is root's), and OUTPUT "
              "shared/CALLERID.TXT is not in a directory only root may change")}},

    // The configuration.
    {"UnknownKeyword",
     RunAs::Self,
     [](Node& node) { node.dir.Write("tolva.cfg", Config(kConfigLines) + "LOGFLIE other.log\r\n"); },
     0,
     {Line("note: line 8 of tolva.cfg, \"LOGFLIE other.log\", holds no keyword Tolva knows; a run passes over it")}},
    {"LineEndingInLfAlone",
     RunAs::Self,
     [](Node& node) { node.dir.Write("tolva.cfg", Config(kConfigLines) + "MODEMSTRING NMBR =\nAREACODE 250\r\n"); },
     1,
     {Line("problem: line 8 of tolva.cfg ends in LF alone, which ends no line for Tolva: it reads \"MODEMSTRING NMBR "
           "=^JAREACODE 250\" as one line, MODEMSTRING \"NMBR =^JAREACODE 250\", and what follows the LF is not a "
           "line of its own; give the file CR LF line ends (unix2dos FILE)")}},
    {"OnlyLfLineEnds",
     RunAs::Self,
     [](Node& node) { node.dir.Write("tolva.cfg", "LOGFILE node.log\nOUTPUT callerid.txt\n"); },
     1,
     {Problem("line 1 of tolva.cfg ends in LF alone"),
      Problem("cannot be read: \"No OUTPUT keyword in the logfile!\"")}},
    {"MissingRequiredValue",
     RunAs::Self,
     [](Node& node) {
       std::vector<std::string> lines = kConfigLines;
       // BATCH has to stay the last entry of kConfigLines for this row to remove the right
       // keyword.
       lines.pop_back();  // BATCH
       node.dir.Write("tolva.cfg", Config(lines));
     },
     1,
     {Line("problem: the configuration tolva.cfg cannot be read: \"No BATCH keyword in the logfile!\" (Tolva's run "
           "ends with 3); a call leaves LOGFILE and the batch file alone and starts the BBS without auto-login; "
           "mend or add the line it names")}},
    {"NoConfiguration",
     RunAs::Self,
     [](Node& node) { node.env["TOLVA_CONFIG"] = "none.cfg"; },
     1,
     {Problem("TOLVA_CONFIG none.cfg cannot be read (No such file or directory)")}},

    {"LoadCommandWithoutASwitch",
     RunAs::Self,
     [](Node& node) {
       std::vector<std::string> lines = kConfigLines;
       // Position 5 is LOADMAX. The value has no "-", so Tolva finds no place for the login
       // parameter; the message shows it in capitals, as MAX.
       lines[5] = "LOADMAX max";
       node.dir.Write("tolva.cfg", Config(lines));
     },
     1,
     {Line("problem: LOADMAX \"MAX\" holds no \"-\", in front of which the login parameter goes: every run of "
           "Tolva ends with \"Something weird about LOADMAX string in config file! No -parameters!\" and a call "
           "starts the BBS without auto-login; give LOADMAX the BBS's whole command line, its switches included")}},
    {"LoadCommandWithoutASwitchAndNoAutoLogin",
     RunAs::Self,
     [](Node& node) {
       std::vector<std::string> lines = kConfigLines;
       lines[5] = "LOADMAX max";
       // The same LOADMAX as in the row before, but with auto-login off there is no parameter to
       // insert, so the report says ok.
       lines.push_back("DISABLE_AUTOLOGIN YES");
       node.dir.Write("tolva.cfg", Config(lines));
     },
     0,
     {Line("ok: LOADMAX is \"MAX\"")}},
    {"ConfigurationUnreadable",
     RunAs::Nobody,
     [](Node& node) { Mode(node, "tolva.cfg", 0200); },
     1,
     {Line("problem: TOLVA_CONFIG tolva.cfg cannot be read (Permission denied); a call runs Tolva, which ends at once "
           "with \"Cannot open ... from command line!\", and starts the BBS without auto-login; let the node's user "
           "read it")}},
    {"ConfigurationAFifo",
     RunAs::Self,
     [](Node& node) {
       // The regular file has to go first, since a pipe cannot be made under a name in use. The
       // row also shows that the check does not hang: a plain open for reading waits until a
       // writer comes.
       unlink(node.dir.File("tolva.cfg").c_str());
       node.dir.MakeFifo("tolva.cfg");
     },
     1,
     {Line("problem: TOLVA_CONFIG tolva.cfg is a named pipe, not a regular file; a call does not run Tolva and starts "
           "the BBS without auto-login; name the configuration file itself")}},
    {"ConfigurationADirectory",
     RunAs::Self,
     [](Node& node) { node.env["TOLVA_CONFIG"] = "bin"; },
     1,
     {Problem("TOLVA_CONFIG bin is a directory, not a regular file")}},

    // The node's own files.
    {"LogFileNotTheNodes",
     RunAs::Self,
     [](Node& node) { node.dir.Write("NODE.LOG", kMailerLog); },
     1,
     {Problem("LOGFILE NODE.LOG does not begin with the node's first line, so a call does not replace it")}},
    {"LogFileALink",
     RunAs::Self,
     [](Node& node) {
       // The target begins with the node's line, so its content would pass; only the link can be
       // the reason for the problem.
       node.dir.Write("elsewhere.log", kOwnFirstLine);
       Link(node, "elsewhere.log", "NODE.LOG");
     },
     1,
     {Problem("LOGFILE NODE.LOG is not the node's own: it is a symbolic link, or one is on its way")}},
    {"ConsoleLogOfTheBbsUserUnderRoot",
     RunAs::Root,
     [](Node& node) {
       // Left empty and with the right mode 0600, so the owner alone is at fault. The rest of the
       // directory stays root's.
       node.dir.Write(kConsoleLog, "");
       Mode(node, kConsoleLog, 0600);
       Owner(node, kConsoleLog, kNobody);
     },
     1,
     {Problem("the console log tolva-console.log cannot be written by the node: it, or a directory on its way, "
              "belongs to another user or may be written by others (nobody owns tolva-console.log); name nobody as the "
              "user in "
              "login.config (its second field), so that the node runs as nobody")}},
    {"ConsoleLogReadByOthers",
     RunAs::Self,
     [](Node& node) {
       node.dir.Write(kConsoleLog, "==== an earlier call\n");
       // The report says the next call will set 0600, but the check must not do so itself; the
       // comparison of modes before and after would show it.
       Mode(node, kConsoleLog, 0644);
     },
     0,
     {Line("note: the console log tolva-console.log may be read by others (mode 644); the next call makes it 0600")}},
    {"ConsoleLogAFifo",
     RunAs::Self,
     [](Node& node) {
       // A pipe other than the default name, reached through TOLVA_CONSOLE_LOG, so the message
       // must give the name from the environment.
       node.dir.MakeFifo("console.fifo");
       node.env["TOLVA_CONSOLE_LOG"] = "console.fifo";
     },
     1,
     {Problem("the console log console.fifo cannot be written by the node: it is neither a regular file, /dev/null "
              "nor TOLVA_TERMINAL")}},
    {"PositionRecordMissing",
     RunAs::Self,
     [](Node& node) {
       MailerLogRecorded(node);
       // The log and the node's LOGFILE stay in place. A first call has no record either, so this
       // is a note and the exit status is 0.
       unlink(node.dir.File("NODE.LOG.position").c_str());
     },
     0,
     {Note("no record yet of where MAILER_LOG stood (NODE.LOG.position does not exist)")}},
    {"PositionRecordALink",
     RunAs::Self,
     [](Node& node) {
       MailerLogRecorded(node);
       // The good record is moved, not rewritten, so reading through the link would give valid
       // content. The problem comes from the link alone.
       std::filesystem::rename(node.dir.File("NODE.LOG.position"), node.dir.File("record"));
       Link(node, "record", "NODE.LOG.position");
     },
     1,
     {Problem("the position record NODE.LOG.position is not the node's own: it is a symbolic link, or one is on its "
              "way")}},
    {"MailerLogRotated",
     RunAs::Self,
     [](Node& node) {
       MailerLogRecorded(node);
       // Device 1 and inode 1 are made up and do not describe mailer.log. Offset 10 lies within
       // its 63 bytes, so the file's identity and not its length gives the note.
       node.dir.Write("NODE.LOG.position", "1 1 10 mailer.log\n");
     },
     0,
     {Note("MAILER_LOG mailer.log was rotated, replaced or cut short since the position was recorded")}},

    // The caller-ID source.
    {"MailerLogMissing",
     RunAs::Self,
     [](Node& node) {
       MailerLogRecorded(node);
       // The position record still names the file that is gone; the unreadable log is a problem
       // all the same.
       unlink(node.dir.File("mailer.log").c_str());
     },
     1,
     {Problem("MAILER_LOG mailer.log cannot be read (No such file or directory)")}},
    {"MailerLogIsLogFile",
     RunAs::Self,
     [](Node& node) {
       MailerLogRecorded(node);
       // The node rewrites LOGFILE while MAILER_LOG is the mailer's, so one file cannot serve as
       // both.
       node.env["MAILER_LOG"] = "NODE.LOG";
     },
     1,
     {Problem("MAILER_LOG NODE.LOG is the configuration's LOGFILE")}},
    {"MailerLogADirectory",
     RunAs::Self,
     [](Node& node) {
       MailerLogRecorded(node);
       node.env["MAILER_LOG"] = "bin";
     },
     1,
     {Problem("MAILER_LOG bin is not a regular file")}},
    {"LogFileAlone",
     RunAs::Self,
     [](Node& node) { LogFileAlone(node); },
     0,
     {Line("note: CALLER_ID_SOURCE is log, without MAILER_LOG: LOGFILE NODE.LOG is the mailer's log; a call takes the "
           "number only from the lines the mailer added to it since the node's previous call (where LOGFILE then "
           "ended is kept in NODE.LOG.position), this call's caller-ID line (the newest line holding MODEMSTRING "
           "while the last call rang, before its CONNECT), and runs Tolva only when Tolva's reading of LOGFILE stops "
           "at that line; the first call after set-up (no record yet) starts the BBS without auto-login; where the "
           "getty hands the number over, CALLER_ID_SOURCE=getty is the exact source"),
      Line("ok: LOGFILE NODE.LOG can be read, 63 bytes"),
      Line("note: no record yet of where LOGFILE NODE.LOG stood (NODE.LOG.position does not exist): the next call, "
           "the first after set-up, starts the BBS without auto-login and records where LOGFILE ends; the calls "
           "after it get the lines the mailer adds")}},
    {"LogFileAloneRecorded",
     RunAs::Self,
     [](Node& node) {
       LogFileAlone(node);
       LogFileRecorded(node, "NODE.LOG.position");
     },
     0,
     {Line("ok: the position record NODE.LOG.position is the node's own: the next call takes the 0 bytes LOGFILE "
           "gained after offset 63")}},
    {"LogFileAloneRecordedBesideOutput",
     RunAs::Self,
     [](Node& node) {
       LogFileAlone(node, "run");
       LogFileRecorded(node, "run/NODE.LOG.position");
       // Written after the record, so the log has grown from 63 to 78 bytes and the next call
       // takes 15. The row needs the file to keep its inode; otherwise it would count as replaced.
       node.dir.Write("NODE.LOG", kMailerLog + "12:30:00 RING\r\n");
     },
     0,
     {Note("(where LOGFILE then ended is kept in run/NODE.LOG.position)"),
      Line("ok: the position record run/NODE.LOG.position is the node's own: the next call takes the 15 bytes "
           "LOGFILE gained after offset 63")}},
    {"LogFileRecordALink",
     RunAs::Self,
     [](Node& node) {
       LogFileAlone(node);
       // A valid record under another name, so that the link and not the content is what the check
       // refuses.
       LogFileRecorded(node, "record");
       Link(node, "record", "NODE.LOG.position");
     },
     1,
     {Line("problem: the position record NODE.LOG.position cannot be trusted: it is a symbolic link, or one is on its "
           "way; a call does not run Tolva and starts the BBS without auto-login; remove it")}},
    {"LogFileRecordAFifo",
     RunAs::Self,
     [](Node& node) {
       LogFileAlone(node);
       node.dir.MakeFifo("NODE.LOG.position");
     },
     1,
     {Problem("the position record NODE.LOG.position cannot be trusted: it is not a regular file;")}},
    {"LogFileRecordOfTheBbsUserUnderRoot",
     RunAs::Root,
     [](Node& node) {
       LogFileAlone(node);
       LogFileRecorded(node, "NODE.LOG.position");
       // The record's content is right. A run as root still refuses it because nobody, not root,
       // owns it, and the advice names that owner.
       Owner(node, "NODE.LOG.position", kNobody);
     },
     1,
     {Problem("the position record NODE.LOG.position cannot be trusted: it, or a directory on its way, belongs to "
              "another user or may be written by others (nobody owns NODE.LOG.position); name nobody as the user in "
              "login.config")}},
    {"LogFileRecordHoldsNoPosition",
     RunAs::Self,
     [](Node& node) {
       LogFileAlone(node);
       // A regular file of the right owner whose text is not device, inode and offset. Unlike a
       // record that does not exist, which gives a note, this is a problem.
       node.dir.Write("NODE.LOG.position", "where the log ends\n");
     },
     1,
     {Line("problem: the position record NODE.LOG.position cannot be trusted: it holds no position; a call does not "
           "run Tolva and starts the BBS without auto-login; remove it")}},
    // The record MAILER_LOG left where LOGFILE alone keeps its own.
    {"LogFileRecordOfAnotherLog",
     RunAs::Self,
     [](Node& node) {
       MailerLogRecorded(node);
       // Unsetting MAILER_LOG after MailerLogRecorded leaves source log with LOGFILE alone.
       // NODE.LOG.position, the place both uses share here, then still names mailer.log.
       node.env["MAILER_LOG"] = nullptr;
       // Replaces the node's own line with the mailer's, as LOGFILE alone requires, so that only
       // the record is wrong.
       node.dir.Write("NODE.LOG", kMailerLog);
     },
     1,
     {Problem("the position record NODE.LOG.position cannot be trusted: it is of another log, mailer.log; a call "
              "does not run Tolva")}},
    {"LogFileRotated",
     RunAs::Self,
     [](Node& node) {
       LogFileAlone(node);
       node.dir.Write("NODE.LOG.position", "1 1 10 NODE.LOG\n");
     },
     0,
     {Line("note: LOGFILE NODE.LOG was rotated, replaced or cut short since the position was recorded in "
           "NODE.LOG.position: the next call starts the BBS without auto-login, the calls after it get the lines "
           "the mailer adds")}},
    {"LogFileRecordDirectoryMissing",
     RunAs::Self,
     [](Node& node) {
       LogFileAlone(node);
       std::vector<std::string> lines = kConfigLines;
       // The directory is not made. Its name is therefore reported in capitals, GONE, and the
       // record beside OUTPUT has nowhere to be kept.
       lines[1] = "OUTPUT gone/callerid.txt";
       node.dir.Write("tolva.cfg", Config(lines));
     },
     1,
     {Line("problem: the position record GONE/NODE.LOG.position cannot be kept: No such file or directory; a call "
           "does not run Tolva and starts the BBS without auto-login; let OUTPUT's directory be one the node's user "
           "owns and may write")}},
    {"LogFileRecordDirectoryOthersMayWrite",
     RunAs::NotRoot,
     [](Node& node) {
       LogFileAlone(node, "run");
       // Applied after LogFileAlone has made the directory with 0755. One cause gives two lines: a
       // problem for the record and only a note for OUTPUT.
       Mode(node, "run", 0777);
     },
     1,
     {Problem("the position record run/NODE.LOG.position cannot be kept: it, or a directory on its way, belongs to "
              "another user or may be written by others; keep the node's files where only "),
      Note("OUTPUT run/CALLERID.TXT is in run, a directory others may write")}},
    {"LogFileRecordDirectoryNotWritable",
     RunAs::Nobody,
     [](Node& node) {
       LogFileAlone(node, "run");
       LogFileRecorded(node, "run/NODE.LOG.position");
       // Writing to a file that exists needs no right to its directory, so OUTPUT is still ok
       // under mode 0555, while the record is a problem.
       node.dir.Write("run/callerid.txt", "");
       Mode(node, "run", 0555);
     },
     1,
     {Line("problem: the position record run/NODE.LOG.position cannot be kept: a call cannot write in OUTPUT's "
           "directory (Permission denied); a call does not run Tolva and starts the BBS without auto-login; let the "
           "node's user write there"),
      Ok("OUTPUT run/callerid.txt can be written")}},
    {"LogFileUnreadable",
     RunAs::Nobody,
     [](Node& node) {
       LogFileAlone(node);
       // Mode 0200 lets the owner write but not read. The file belongs to nobody by the time of
       // the run, so ownership is not the cause.
       Mode(node, "NODE.LOG", 0200);
     },
     1,
     {Line("problem: LOGFILE NODE.LOG cannot be read (Permission denied); a call does not run Tolva and starts the "
           "BBS without auto-login; name the mailer's log, readable by the node's user")}},
    {"LogFileEmpty",
     RunAs::Self,
     [](Node& node) {
       LogFileAlone(node);
       // An empty log is a state before the first call, not a fault: a note, and exit status 0.
       node.dir.Write("NODE.LOG", "");
     },
     0,
     {Line("note: LOGFILE NODE.LOG holds 0 bytes: the mailer has logged no call there yet")}},
    // A call removes the record of the source it does not use.
    {"LogFileRecordLeftUnderTheGetty",
     RunAs::Self,
     [](Node& node) {
       LogFileAlone(node, "run");
       LogFileRecorded(node, "run/NODE.LOG.position");
       // LogFileAlone switched the source to log and removed the number, so both are put back to
       // leave only the record as a trace of the earlier use.
       node.env["CALLER_ID_SOURCE"] = "getty";
       node.env["CALLER_ID"] = "5551234";
       // Under the getty source LOGFILE must be the node's own; with the mailer's lines still in
       // it the exit status would be 1.
       node.dir.Write("NODE.LOG", kOwnFirstLine);
     },
     0,
     {Line("note: the position record run/NODE.LOG.position is left from an earlier use of LOGFILE alone; a call "
           "removes it, so that a return to LOGFILE alone starts afresh")}},
    {"LogFileRecordLeftUnderMailerLog",
     RunAs::Self,
     [](Node& node) {
       MailerLogRecorded(node);
       std::vector<std::string> lines = kConfigLines;
       lines[1] = "OUTPUT run/callerid.txt";
       // Moving OUTPUT to run gives the two sources separate records: NODE.LOG.position for
       // MAILER_LOG, in use, and run/NODE.LOG.position for LOGFILE alone, left over.
       node.dir.Write("tolva.cfg", Config(lines));
       ASSERT_EQ(mkdir(node.dir.File("run").c_str(), 0755), 0);
       node.dir.Write("run/NODE.LOG.position", "1 1 0 NODE.LOG\n");
     },
     0,
     {Note("the position record run/NODE.LOG.position is left from an earlier use of LOGFILE alone")}},
    {"MailerLogRecordLeftUnderLogFileAlone",
     RunAs::Self,
     [](Node& node) {
       LogFileAlone(node, "run");
       LogFileRecorded(node, "run/NODE.LOG.position");
       // The reverse of the row before: the record beside OUTPUT is in use, and the one in the
       // node's directory is left over from MAILER_LOG.
       node.dir.Write("NODE.LOG.position", "1 1 0 mailer.log\n");
     },
     0,
     {Line("note: the position record NODE.LOG.position is left from an earlier use of MAILER_LOG; a call removes "
           "it, so that a return to MAILER_LOG starts afresh"),
      Ok("the position record run/NODE.LOG.position is the node's own")}},
    {"CallerIdUnset",
     RunAs::Self,
     [](Node& node) { node.env["CALLER_ID"] = nullptr; },
     0,
     {Note("CALLER_ID is unset")}},
    {"CallerIdNone",
     RunAs::Self,
     [](Node& node) { node.env["CALLER_ID"] = "none"; },
     0,
     {Line("note: CALLER_ID is \"none\": the getty got no number, so a call with it gets none")}},
    {"UnknownSource",
     RunAs::Self,
     [](Node& node) { node.env["CALLER_ID_SOURCE"] = "modem"; },
     1,
     {Line("problem: CALLER_ID_SOURCE must be log or getty, not \"modem\"; a call does not run Tolva")}},

    // The files of Tolva's run.
    {"UserFileMissing",
     RunAs::Self,
     [](Node& node) { unlink(node.dir.File("user.bbs").c_str()); },
     1,
     {Problem("USERBBS USER.BBS cannot be read")}},
    {"UserFileWithAFragment",
     RunAs::Self,
     [](Node& node) { node.dir.Write("user.bbs", e2e::UserRecord("A", "1", "") + "abc"); },
     0,
     {Line("note: USERBBS user.bbs can be read and holds 1 record of 240 bytes and ends in a fragment of 3 bytes, "
           "which is not read")}},
    {"OutputNotWritable",
     RunAs::Nobody,
     [](Node& node) {
       // The file has to exist for its own mode to count; 0444 then denies writing even to nobody,
       // who owns it.
       node.dir.Write("callerid.txt", "");
       Mode(node, "callerid.txt", 0444);
     },
     1,
     {Problem("OUTPUT callerid.txt cannot be written (Permission denied)")}},
    {"BatchDirectoryMissing",
     RunAs::Self,
     [](Node& node) {
       std::vector<std::string> lines = kConfigLines;
       // The last entry is BATCH. Neither directory nor file exists, hence both names in capitals
       // in the message.
       lines.back() = "BATCH gone/login.bat";
       node.dir.Write("tolva.cfg", Config(lines));
     },
     1,
     {Problem("BATCH GONE/LOGIN.BAT: its directory GONE cannot be written (No such file or directory)")}},
    {"PasswordBatchInADirectoryAllMayWrite",
     RunAs::Self,
     [](Node& node) {
       std::vector<std::string> lines = kConfigLines;
       lines.back() = "BATCH shared/login.bat";
       lines.push_back("ALLOWPASSWORD YES");
       node.dir.Write("tolva.cfg", Config(lines));
       ASSERT_EQ(mkdir(node.dir.File("shared").c_str(), 0777), 0);
       // With ALLOWPASSWORD the batch file may hold a password, so a directory all may write is a
       // problem here. Without that keyword the same directory gives only a note.
       Mode(node, "shared", 01777);
     },
     1,
     {Problem("ALLOWPASSWORD is YES, and BATCH shared/LOGIN.BAT is refused: a directory on its way")}},
    {"PasswordBatchAllRight",
     RunAs::Self,
     [](Node& node) { node.dir.Write("tolva.cfg", Config(kConfigLines) + "ALLOWPASSWORD YES\r\n"); },
     0,
     {Line("ok: ALLOWPASSWORD is YES and every directory on BATCH's way passes the password file's rules")}},
    {"OutputAndBatchInADirectoryAllMayWrite",
     RunAs::NotRoot,
     [](Node& node) {
       std::vector<std::string> lines = kConfigLines;
       lines[1] = "OUTPUT shared/callerid.txt";
       lines.back() = "BATCH shared/login.bat";
       node.dir.Write("tolva.cfg", Config(lines));
       ASSERT_EQ(mkdir(node.dir.File("shared").c_str(), 0777), 0);
       // The row uses NotRoot because, as root, an OUTPUT in such a directory is a problem and the
       // exit status would be 1.
       Mode(node, "shared", 01777);
     },
     0,
     {Line("note: OUTPUT shared/CALLERID.TXT is in shared, a directory others may write: another user can put a file "
           "or a link of theirs in its place; keep it in a directory of the BBS's user, never /tmp"),
      Line("note: BATCH shared/LOGIN.BAT is in shared, a directory others may write: another user can put a file or a "
           "link of theirs in its place; keep it in a directory of the BBS's user, never /tmp")}},
    {"PasswordsWithTheGettySource",
     RunAs::Self,
     [](Node& node) { node.dir.Write("tolva.cfg", Config(kConfigLines) + "ALLOWPASSWORD YES\r\n"); },
     0,
     {Line("ok: ALLOWPASSWORD is YES, and the number that chooses whose password the BBS is given is the getty's, "
           "which has it from the telephone network")}},
    {"PasswordsWithMailerLog",
     RunAs::Self,
     [](Node& node) {
       MailerLogRecorded(node);
       // The same configuration as in the row before, but the number now comes from text in a log,
       // which turns the ok into a note.
       node.dir.Write("tolva.cfg", Config(kConfigLines) + "ALLOWPASSWORD YES\r\n");
     },
     0,
     {Line("note: ALLOWPASSWORD is YES, and the number that chooses whose password the BBS is given comes from the "
           "lines the mailer writes to MAILER_LOG: a mailer that logs three lines of a caller's own text holding "
           "RING, MODEMSTRING and CONNECT could let that caller choose the number; where the getty hands the number "
           "over, set CALLER_ID_SOURCE=getty")}},
    {"PasswordsWithLogFileAlone",
     RunAs::Self,
     [](Node& node) {
       LogFileAlone(node);
       node.dir.Write("tolva.cfg", Config(kConfigLines) + "ALLOWPASSWORD YES\r\n");
     },
     0,
     {Note("ALLOWPASSWORD is YES, and the number that chooses whose password the BBS is given comes from the lines "
           "the mailer writes to LOGFILE:")}},
    {"TolvaBatchOther",
     RunAs::Self,
     [](Node& node) { node.env["TOLVA_BATCH"] = "other.bat"; },
     0,
     {Note("TOLVA_BATCH other.bat is not BATCH's file LOGIN.BAT")}},

    // The BBS, the terminal.
    {"BbsNotFound",
     RunAs::Self,
     [](Node& node) { node.env["BBS"] = "maxx -w"; },
     1,
     {Problem("BBS: the program maxx is not found (on PATH when it holds no \"/\"); a call ends with exit status "
              "127")}},
    {"BbsNotExecutable",
     RunAs::Self,
     [](Node& node) { Mode(node, "bin/max-3.03", 0644); },
     1,
     {Problem("cannot be run (Permission denied); a call ends with exit status 126")}},
    {"BbsEmpty", RunAs::Self, [](Node& node) { node.env["BBS"] = "   "; }, 1, {Problem("BBS names no program")}},
    {"TerminalNotATerminal",
     RunAs::Self,
     [](Node& node) { node.env["TOLVA_TERMINAL"] = "tolva.cfg"; },
     1,
     {Problem("TOLVA_TERMINAL tolva.cfg is not a terminal")}},
    {"TerminalOfAnotherUser",
     RunAs::Nobody,
     [](Node& node) { node.env["TOLVA_TERMINAL"] = "/dev/null"; },
     1,
     {Problem("TOLVA_TERMINAL /dev/null is not the node's user's to read and write (it belongs to root)")}},

    // mgetty's configuration.
    {"MgettyAnswersAfterTwoRings",
     RunAs::NotRoot,
     [](Node& node) {
       node.dir.Write("mgetty.config", "# defaults\ndebug 4\nrings 2\n\nport ttyS0\n  rings 3\n");
       node.dir.Write("login.config",
                      "/AutoPPP/ -\ta_ppp\t/usr/sbin/pppd auth\n"
                      "*\tnobody\t-\t/usr/bin/tolva-node\n*\t-\t-\t/bin/login @\n");
     },
     0,
     {Line("ok: line 2 of mgetty's login.config starts /usr/bin/tolva-node as the user nobody")},
     true},
    {"MgettyRingsByDefault",
     RunAs::Self,
     [](Node& node) { node.dir.Write("mgetty.config", "debug 4\nspeed 38400\n"); },
     0,
     {Line("note: mgetty's mgetty.config has rings 1 in the defaults (no rings line there: mgetty's own default): "
           "mgetty answers at the first ring, but the network sends the caller's number between the first and second "
           "ring, so it never reaches the getty and no call gets a number; set rings 2 (unless mgetty is started "
           "with -n)")}},
    {"MgettyRingsOneOnAPort",
     RunAs::Self,
     [](Node& node) { node.dir.Write("mgetty.config", "rings 2\nport ttyS1\n  rings 1\nport ttyS2\n"); },
     0,
     {Note("mgetty's mgetty.config has rings 1 in port ttyS1: mgetty answers at the first ring")}},
    // The quick start's set-up: the port waits two rings, the defaults say
    // nothing of rings, and the port names a login configuration of its own,
    // which is judged too.
    {"MgettyPortOfItsOwn",
     RunAs::Self,
     [](Node& node) {
       // login-conf-file takes the full path of a file in the temporary directory, so the expected
       // lines are given as pieces and not as whole lines.
       node.dir.Write("mgetty.config", "debug 4\nport ttyS0\n  rings 2\n  login-conf-file " +
                                           node.dir.File("login.config.ttyS0") + "\n");
       // The script calls tolva-node, and through that text the check sees that the login line
       // starts the node.
       node.dir.Write("bin/bbs-node1", "#!/bin/sh\nexec tolva-node\n");
       // One line with two faults: user "-" starts the node as root, and "@" hands it the name the
       // caller typed. Each gives a problem of its own.
       node.dir.Write("login.config.ttyS0", "*\t-\t-\t" + node.dir.File("bin/bbs-node1") + " @\n");
     },
     1,
     {Problem("login.config.ttyS0 holds \"@\""), Problem("bin/bbs-node1 as root (its user is \"-\")")}},
    {"MgettyPortWaitsTwoRingsTheDefaultsNone",
     RunAs::NotRoot,
     [](Node& node) { node.dir.Write("mgetty.config", "debug 4\nport ttyS0\n  rings 2\n"); },
     0,
     {},
     true},
    {"MgettyPortInheritsOneRing",
     RunAs::Self,
     [](Node& node) { node.dir.Write("mgetty.config", "rings 1\nport ttyS0\n  speed 38400\nport ttyS1\n  rings 3\n"); },
     0,
     {Note("mgetty's mgetty.config has rings 1 in port ttyS0 (no rings line there: the defaults')")}},
    {"LoginConfigStartsTheNodeAsRoot",
     RunAs::Self,
     [](Node& node) { node.dir.Write("login.config", "# the node\n*  -  -  /usr/local/bin/bbs-startup\n"); },
     1,
     {Line("problem: line 2 of mgetty's login.config starts /usr/local/bin/bbs-startup as root (its user is \"-\"): "
           "the node then acts with root's rights on the BBS user's files; name the BBS's user in the line's second "
           "field")}},
    {"LoginConfigGivesTheCallersName",
     RunAs::Self,
     [](Node& node) { node.dir.Write("login.config", "*\tnobody\t@\ttolva-node @\n"); },
     1,
     {Line("problem: line 1 of mgetty's login.config holds \"@\": mgetty puts the name the caller typed in place of "
           "\"@\", so the caller's own text reaches the node; write - for the utmp entry and take \"@\" out of the "
           "arguments")}},
    {"LoginConfigGivesAnOption",
     RunAs::Self,
     [](Node& node) { node.dir.Write("login.config", "*\tnobody\t-\ttolva-node ttyS1 --chek\n"); },
     1,
     {Line("problem: line 1 of mgetty's login.config gives tolva-node the argument \"--chek\": tolva-node refuses "
           "an argument that begins with \"-\" (exit status 2) and no BBS starts; take it out")}},
    {"LoginConfigStartsAScriptThatNamesTheNode",
     RunAs::Self,
     [](Node& node) {
       // login.config names only the script. The exec line inside is what ties it to the node, so
       // the user "root" is judged as if the node itself were named.
       node.dir.Write("bin/bbs-node1", "#!/bin/sh\nexport CALLER_ID_SOURCE=getty\nexec tolva-node\n");
       Mode(node, "bin/bbs-node1", 0755);
       node.dir.Write("login.config", "*\troot\t-\t" + node.dir.File("bin/bbs-node1") + "\n");
     },
     1,
     {Problem("bin/bbs-node1 as root (its user is \"root\")")}},
    {"LoginConfigOfRoot",
     RunAs::Nobody,
     [](Node& node) {
       node.dir.Write("login.config", "*\t-\t-\ttolva-node\n");
       // Mode 0 shuts out even the owner. The line would be a problem if it could be read, since
       // its user is "-", but what cannot be judged is only noted and the exit status stays 0.
       Mode(node, "login.config", 0);
     },
     0,
     {Line("note: mgetty's login.config login.config cannot be read by nobody (Permission denied), so the lines that "
           "start the node are not judged; run tolva-node --check as root for that part")}},
};

// gtest finds this by the argument's type, so it must stay in Case's namespace. Failure messages
// then show the row's name in place of its raw bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Holds no state; it only gives the test body its row through GetParam.
class NodeCheck : public testing::TestWithParam<Case> {};

// Runs once for each row. The steps depend on their order: set-up, change of owner, first Tree,
// run, checks, second Tree.
TEST_P(NodeCheck, ReportsAndWritesNothing) {
  const Case& c = GetParam();
  if (c.runAs == RunAs::Root || c.runAs == RunAs::Nobody || c.runAs == RunAs::RootInNobodysDirectory) {
    // Without root the test can neither give files to nobody nor start a run as another user. The
    // skip comes before a directory is made.
    if (geteuid() != 0) GTEST_SKIP() << "needs root";
  }
  Node node;
  // Before the change of owner below, so that files a row adds are given away with the rest.
  c.setUp(node);
  if (c.runAs == RunAs::Nobody || c.runAs == RunAs::RootInNobodysDirectory ||
      (c.runAs == RunAs::NotRoot && geteuid() == 0)) {
    // The node's directory and everything in it are nobody's.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(node.dir.Path())) {
      // lchown changes a link itself and not its target. Inodes stay the same, so position records
      // written by the set-up still fit their logs.
      ASSERT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
    }
    // The iterator does not yield the top directory. Left out, it would stay root's, and the
    // program would judge the files under it as lying in another user's directory.
    ASSERT_EQ(lchown(node.dir.Path().c_str(), kNobody, kNobody), 0);
  }
  const bool consoleLogBefore = node.dir.Exists(kConsoleLog);
  // Taken last before the run, so that everything the set-up and the change of owner did is
  // already in it.
  const std::map<std::string, std::string> before = Tree(node.dir);
  const CheckRun run = Check(node, c.runAs);

  EXPECT_EQ(run.exitCode, c.exitCode) << run.dump;
  bool problem = false;
  for (const std::string& line : run.lines) {
    // The colon and space are part of the test, so a word that merely begins with "ok" does not
    // count. An empty line in the output fails here too.
    const bool known = line.rfind("ok: ", 0) == 0 || line.rfind("note: ", 0) == 0 || line.rfind("problem: ", 0) == 0;
    EXPECT_TRUE(known) << "a line of no kind: " << line;
    if (c.onlyOk) {
      EXPECT_EQ(line.rfind("ok: ", 0), 0U) << line;
    }
    problem = problem || line.rfind("problem: ", 0) == 0;
  }
  // Checks both directions: a problem line with exit status 0 fails, and so does exit status 1
  // without a problem line.
  EXPECT_EQ(problem, c.exitCode == 1) << run.dump;
  for (const Expected& expected : c.lines) {
    // Reports each line not found and goes on, so one run shows all that differ.
    EXPECT_TRUE(Found(run.lines, expected))
        << (expected.kind.empty() ? "the line: " : expected.kind + ": ") << expected.text << "\n"
        << run.dump;
  }
  EXPECT_EQ(Tree(node.dir), before);
  // The Tree covers this name too; asking for it separately makes a console log made by the check
  // show up by itself in the failure.
  EXPECT_EQ(node.dir.Exists(kConsoleLog), consoleLogBefore);
}

// Stands after kCases, which must be filled before ValuesIn copies it. The function gives names
// such as Rows/NodeCheck.ReportsAndWritesNothing/BbsEmpty, by which a single row can be run with a
// gtest filter.
INSTANTIATE_TEST_SUITE_P(Rows, NodeCheck, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

}  // namespace

#endif
