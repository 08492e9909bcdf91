// The node's own files besides LOGFILE (node_callerid_e2e_test.cpp): the
// position record and the console log. A link, another user's file or a
// named pipe in their place is refused, and nothing is written through it;
// a console log that others may read is made the BBS user's alone. The way
// to LOGFILE is judged alike whether its name is relative or absolute. The old
// batch file, removed only where it is the node's own; and, run as root, the
// user Tolva's run takes.

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "node_fixture.h"
#include "support/fault_run.h"

namespace {

#ifdef TOLVA_NODE_TESTS

using namespace node_test;

enum class Plant { Link, Fifo, OtherUsers };

// What stands in the file's place before the call.
void PlantAt(const e2e::TempDir& dir, const std::string& name, Plant plant) {
  switch (plant) {
    case Plant::Link:
      ASSERT_EQ(symlink("elsewhere", dir.File(name).c_str()), 0);
      break;
    case Plant::Fifo:
      dir.MakeFifo(name);
      break;
    case Plant::OtherUsers:
      ASSERT_EQ(chown(dir.File(name).c_str(), 65534, 65534), 0);
      break;
  }
}

bool SkippedAsNotRoot(Plant plant, const char* title) {
  if (plant != Plant::OtherUsers || geteuid() == 0) return false;
  std::printf("skipped \"%s\": only root can give a file to another user\n", title);
  return true;
}

// LOGFILE judged by its relative name as by its absolute one: the node's
// directory (0700) below a directory all may write is refused either way,
// below a sticky one accepted either way.
TEST(NodeOwnFiles, ALogFileIsJudgedAlikeByItsRelativeAndItsAbsoluteName) {
  enum class Spelling { Relative, Absolute };
  struct Case {
    const char* title;
    Spelling spelling;  // LOGFILE's, from the node's directory
    mode_t sharedMode;  // of the directory that holds the node's
    bool accepted;
  };
  const Case cases[] = {
      {"relative, below a directory all may write", Spelling::Relative, 0777, false},
      {"absolute, below a directory all may write", Spelling::Absolute, 0777, false},
      {"relative, below a sticky directory all may write", Spelling::Relative, 01777, true},
      {"absolute, below a sticky directory all may write", Spelling::Absolute, 01777, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    e2e::TempDir dir;
    const std::string logFile = c.spelling == Spelling::Relative ? "mailer.log" : dir.File("shared/node/mailer.log");
    MakeBbs(dir, {.logFile = logFile, .logNumber = ""});
    // The BBS's files in shared/node, where the node runs.
    ASSERT_EQ(mkdir(dir.File("shared").c_str(), c.sharedMode), 0);
    ASSERT_EQ(chmod(dir.File("shared").c_str(), c.sharedMode), 0);
    ASSERT_EQ(mkdir(dir.File("shared/node").c_str(), 0700), 0);
    for (const char* name : {"tolva.cfg", "user.bbs"}) {
      ASSERT_EQ(rename(dir.File(name).c_str(), dir.File(std::string("shared/node/") + name).c_str()), 0) << name;
    }
    const Node node{.env = {"CALLER_ID_SOURCE=getty", "CALLER_ID=5551234", "DEVICE=ttyS1",
                            "TOLVA_CONSOLE_LOG=" + dir.File(kConsoleLog)},
                    .startedBy = {"/usr/bin/env", "-C", dir.File("shared/node")}};

    const e2e::RunResult result = RunNode(dir, node);

    EXPECT_FALSE(result.timedOut) << result.Dump();
    EXPECT_EQ(result.exitCode, 0) << result.Dump();
    EXPECT_EQ(result.raw, "") << result.Dump();
    EXPECT_EQ(BbsArguments(dir), c.accepted ? kSam : kOwnSwitches);
    EXPECT_EQ(dir.Exists("shared/node/MAILER.LOG"), c.accepted);
    EXPECT_EQ(dir.Exists("shared/node/CALLERID.TXT"), c.accepted);
    EXPECT_EQ(FreshCopiesLeft(dir), std::vector<std::string>{});
    const std::string shown = c.spelling == Spelling::Relative ? "MAILER.LOG" : dir.File("shared/node/MAILER.LOG");
    const std::vector<std::string> refused = {
        "==== DATE line ttyS1",
        "tolva-node: LOGFILE " + shown +
            " cannot be written (it, or a directory on its way, belongs to another user or may be written by others)",
        "tolva-node: Tolva is not run; the BBS starts without auto-login"};
    if (!c.accepted) {
      EXPECT_EQ(NodeLines(dir.Read(kConsoleLog)), refused);
    }
  }
}

// The position record: one that is not the node's own file cannot be
// trusted, so the call gets no number; a fresh record then takes its name.
TEST(NodeOwnFiles, APositionRecordNotTheNodesOwn) {
  struct Case {
    const char* title;
    Plant plant;
    std::string why;
  };
  const Case cases[] = {
      {"a symbolic link", Plant::Link, "it is a symbolic link, or one is on its way"},
      {"a named pipe", Plant::Fifo, "it is not a regular file"},
      {"another user's file", Plant::OtherUsers,
       "it, or a directory on its way, belongs to another user or may be written by others"},
  };
  const std::string oldLines = "Dec 20 11:00:00 mgetty[70]: NMBR = 2505550142\n";
  const std::string newLines = "Dec 20 12:00:06 mgetty[77]: NMBR = 5551234\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    if (SkippedAsNotRoot(c.plant, c.title)) continue;
    e2e::TempDir dir;
    // The node's LOGFILE from the previous call, which names the record.
    MakeBbs(dir, {.logNumber = "", .files = {{"syslog", oldLines + newLines}, {"mailer.log", kOwnFirstLine}}});
    struct stat log {};
    ASSERT_EQ(stat(dir.File("syslog").c_str(), &log), 0);
    const std::string where = std::to_string(log.st_dev) + " " + std::to_string(log.st_ino) + " ";
    // A record that would give this call's number if it were read.
    const std::string record = where + std::to_string(oldLines.size()) + " syslog\n";
    if (c.plant != Plant::Fifo) dir.Write(c.plant == Plant::Link ? "elsewhere" : "mailer.log.position", record);
    PlantAt(dir, "mailer.log.position", c.plant);
    const Node node{.mailerLog = "syslog", .env = {"DEVICE=ttyS1"}};

    const e2e::RunResult result = RunNode(dir, node);

    EXPECT_FALSE(result.timedOut) << result.Dump();
    EXPECT_EQ(result.exitCode, 0) << result.Dump();
    EXPECT_EQ(result.raw, "") << result.Dump();
    EXPECT_EQ(BbsArguments(dir), kOwnSwitches);
    EXPECT_EQ(dir.Read("CALLERID.TXT"), "\r\n");
    if (c.plant == Plant::Link) {
      EXPECT_EQ(dir.Read("elsewhere"), record);
    }
    // The record in its place is the node's own, at the log's end.
    struct stat status {};
    ASSERT_EQ(lstat(dir.File("mailer.log.position").c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_uid, geteuid());
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(dir.Read("mailer.log.position"), where + std::to_string(log.st_size) + " syslog\n");
    EXPECT_EQ(FreshCopiesLeft(dir), std::vector<std::string>{});
    EXPECT_EQ(
        NodeLines(dir.Read(kConsoleLog)),
        (std::vector<std::string>{"==== DATE line ttyS1",
                                  "tolva-node: the position record mailer.log.position cannot be trusted (" + c.why +
                                      "); no number for this call, the next calls get the lines the mailer adds",
                                  "==== exit 0: the run completed"}));
  }
}

// The console log: one that is not the node's own is left as it is, and
// the call goes on without it (its messages go to syslog).
TEST(NodeOwnFiles, AConsoleLogNotTheNodesOwn) {
  struct Case {
    const char* title;
    Plant plant;
  };
  const Case cases[] = {
      {"a symbolic link", Plant::Link},
      {"a named pipe", Plant::Fifo},
      {"another user's file", Plant::OtherUsers},
  };
  const std::string before = "an earlier call's lines\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    if (SkippedAsNotRoot(c.plant, c.title)) continue;
    e2e::TempDir dir;
    MakeBbs(dir, {});
    if (c.plant != Plant::Fifo) dir.Write(c.plant == Plant::Link ? "elsewhere" : kConsoleLog, before);
    PlantAt(dir, kConsoleLog, c.plant);
    // A reader on the pipe, so that the node could open it for writing.
    const int reader = c.plant == Plant::Fifo ? open(dir.File(kConsoleLog).c_str(), O_RDONLY | O_NONBLOCK) : -1;
    if (c.plant == Plant::Fifo) {
      ASSERT_GE(reader, 0);
    }

    const e2e::RunResult result = RunNode(dir, Node());

    EXPECT_FALSE(result.timedOut) << result.Dump();
    EXPECT_EQ(result.exitCode, 0) << result.Dump();
    EXPECT_EQ(result.raw, "") << result.Dump();
    EXPECT_EQ(BbsArguments(dir), kSam);
    if (c.plant == Plant::Link) {
      EXPECT_EQ(dir.Read("elsewhere"), before);
    }
    if (reader >= 0) {
      char byte = 0;
      EXPECT_LE(read(reader, &byte, 1), 0);  // nothing was written into it
      close(reader);
    }
    if (c.plant == Plant::OtherUsers) {
      EXPECT_EQ(dir.Read(kConsoleLog), before);
      struct stat status {};
      ASSERT_EQ(stat(dir.File(kConsoleLog).c_str(), &status), 0);
      EXPECT_EQ(status.st_uid, 65534u);
    }
  }
}

// An existing console log that others may read is made 0600 and appended to.
TEST(NodeOwnFiles, AConsoleLogOthersMayReadIsMadeTheNodesAlone) {
  e2e::TempDir dir;
  MakeBbs(dir, {});
  const std::string before = "an earlier call's lines\n";
  dir.Write(kConsoleLog, before);
  ASSERT_EQ(chmod(dir.File(kConsoleLog).c_str(), 0644), 0);

  const e2e::RunResult result = RunNode(dir, Node());

  EXPECT_EQ(result.exitCode, 0) << result.Dump();
  EXPECT_EQ(result.raw, "") << result.Dump();
  EXPECT_EQ(BbsArguments(dir), kSam);
  struct stat status {};
  ASSERT_EQ(stat(dir.File(kConsoleLog).c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  const std::string console = dir.Read(kConsoleLog);
  EXPECT_EQ(console.rfind(before, 0), 0u) << console;
  EXPECT_TRUE(Contains(console, "The caller's phone number is: 555-1234\r\n")) << console;
}

bool SkippedAsNotRoot(const char* title) {
  if (geteuid() == 0) return false;
  std::printf("skipped \"%s\": only a node run as root changes the user of Tolva's run\n", title);
  return true;
}

std::string OwnFileWhy(int error) {
  switch (error) {
    case ELOOP:
      return "it is a symbolic link, or one is on its way";
    default:
      return "it, or a directory on its way, belongs to another user or may be written by others";
  }
}

// Run as root, the node runs Tolva as the owner of the node's directory
// (with LOGFILE alone, the directory of OUTPUT, which holds LOGFILE's
// record): that user's ids and groups from the password database, or the
// directory's owner and group alone when the database does not know it.
TEST(NodeOwnFiles, TolvaRunsAsTheNodeDirectorysOwner) {
  struct Case {
    const char* title;
    uid_t uid;
    gid_t gid;
    bool ownRun;         // Tolva's own run, else a TOLVA that writes its ids
    bool getty = false;  // the getty's number, in a LOGFILE the node writes there; else LOGFILE alone
  };
  const Case cases[] = {
      {"a user of the password database, a TOLVA", 65534, 65534, false},
      {"a user of the password database, Tolva's own run", 65534, 65534, true},
      {"a uid the password database does not know", 4242, 4343, false},
      {"the getty's number, Tolva's own run", 65534, 65534, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    if (SkippedAsNotRoot(c.title)) return;
    const struct passwd* entry = getpwuid(c.uid);
    if (c.uid != 4242 && entry == nullptr) {
      std::printf("skipped \"%s\": no user %d\n", c.title, static_cast<int>(c.uid));
      continue;
    }
    ASSERT_TRUE(c.uid != 4242 || entry == nullptr);
    e2e::TempDir dir;
    MakeBbs(dir, {.batch = "node/login.bat",
                  .logFile = c.getty ? "node/mailer.log" : "mailer.log",
                  .extraLines = "OUTPUT node/callerid.txt\r\n",
                  .logNumber = c.getty ? "" : "5551234"});
    ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(dir.File("user.bbs").c_str(), 0644), 0);
    ASSERT_EQ(mkdir(dir.File("node").c_str(), 0755), 0);
    ASSERT_EQ(chown(dir.File("node").c_str(), c.uid, c.gid), 0);
    // With LOGFILE alone the record lies beside OUTPUT, the owner's as the
    // previous call left it.
    if (!c.getty) {
      ASSERT_EQ(rename(dir.File("mailer.log.position").c_str(), dir.File("node/mailer.log.position").c_str()), 0);
      ASSERT_EQ(chown(dir.File("node/mailer.log.position").c_str(), c.uid, c.gid), 0);
      ASSERT_EQ(chmod(dir.File("node/mailer.log.position").c_str(), 0600), 0);
    }
    WriteProgram(dir, "id-tolva", "#!/bin/sh\n{ id -u; id -g; id -G; } > node/ids\n");
    // The node makes its own files, the console log among them, as the
    // directory's owner: the log lies in that directory.
    Node node{.env = {"DEVICE=ttyS1", "TOLVA_CONSOLE_LOG=node/" + kConsoleLog}};
    if (c.getty) node.env.insert(node.env.end(), {"CALLER_ID_SOURCE=getty", "CALLER_ID=5551234"});
    if (!c.ownRun) node.tolva = dir.File("bin/id-tolva");

    const e2e::RunResult result = RunNode(dir, node);

    EXPECT_EQ(result.exitCode, 0) << result.Dump();
    const std::string console = dir.Read("node/" + kConsoleLog);
    struct stat made {};
    ASSERT_EQ(stat(dir.File("node/" + kConsoleLog).c_str(), &made), 0);
    EXPECT_EQ(made.st_uid, c.uid);
    EXPECT_FALSE(Contains(console, "tolva-node: ")) << console;
    if (c.ownRun) {
      EXPECT_EQ(BbsArguments(dir), kSam) << console;
      struct stat status {};
      ASSERT_EQ(stat(dir.File("node/CALLERID.TXT").c_str(), &status), 0);
      EXPECT_EQ(status.st_uid, c.uid);
      EXPECT_EQ(dir.Read("node/CALLERID.TXT"), "555-1234\r\n");
      if (c.getty) {
        ASSERT_EQ(stat(dir.File("node/MAILER.LOG").c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, c.uid);
      }
      continue;
    }
    EXPECT_EQ(BbsArguments(dir), kOwnSwitches) << console;
    // The groups: the database's for its user (none of them root's), the
    // directory's group alone otherwise.
    const gid_t gid = entry != nullptr ? entry->pw_gid : c.gid;
    std::string groups = std::to_string(gid);
    if (entry != nullptr) {
      gid_t list[64];
      int count = 64;
      ASSERT_GE(getgrouplist(entry->pw_name, gid, list, &count), 0);
      groups.clear();
      for (int i = 0; i < count; ++i) groups += (i == 0 ? "" : " ") + std::to_string(list[i]);
    }
    EXPECT_EQ(dir.Read("node/ids"), std::to_string(c.uid) + "\n" + std::to_string(gid) + "\n" + groups + "\n");
  }
}

// Where the node's directory is root's, Tolva's run keeps root's rights, so
// it runs only when OUTPUT and BATCH lie where no other user may change
// them; otherwise the BBS starts without auto-login and nothing is written.
TEST(NodeOwnFiles, ARootNodeRunsNoTolvaOverOtherUsersDirectories) {
  struct Case {
    const char* title;
    std::string keyword;  // OUTPUT or BATCH, in shared/
    uid_t owner;          // of shared/
    mode_t mode;
  };
  const Case cases[] = {
      {"OUTPUT in another user's directory", "OUTPUT", 65534, 0755},
      {"OUTPUT in a directory that all may write", "OUTPUT", 0, 0777},
      {"OUTPUT in a sticky directory that all may write", "OUTPUT", 0, 01777},
      {"BATCH in another user's directory", "BATCH", 65534, 0755},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    if (SkippedAsNotRoot(c.title)) return;
    e2e::TempDir dir;
    const bool output = c.keyword == "OUTPUT";
    MakeBbs(dir, {.batch = output ? "login.bat" : "shared/login.bat",
                  .extraLines = output ? "OUTPUT shared/callerid.txt\r\n" : "",
                  .logNumber = ""});
    ASSERT_EQ(mkdir(dir.File("shared").c_str(), 0755), 0);
    ASSERT_EQ(chown(dir.File("shared").c_str(), c.owner, c.owner), 0);
    ASSERT_EQ(chmod(dir.File("shared").c_str(), c.mode), 0);
    const Node node{.env = {"DEVICE=ttyS1", "CALLER_ID_SOURCE=getty", "CALLER_ID=5551234"}};

    const e2e::RunResult result = RunNode(dir, node);

    EXPECT_EQ(result.exitCode, 0) << result.Dump();
    EXPECT_EQ(BbsArguments(dir), kOwnSwitches);
    EXPECT_EQ(e2e::Entries(dir.File("shared")), std::set<std::string>{});
    EXPECT_FALSE(dir.Exists("CALLERID.TXT"));
    EXPECT_FALSE(dir.Exists("LOGIN.BAT"));
    const std::string path = output ? "shared/CALLERID.TXT" : "shared/LOGIN.BAT";
    EXPECT_EQ(NodeLines(dir.Read(kConsoleLog)),
              (std::vector<std::string>{"==== DATE line ttyS1",
                                        "tolva-node: Tolva's run would have root's rights (the node's directory is "
                                        "root's), and " +
                                            c.keyword + " " + path + " is not in a directory only root may change (" +
                                            OwnFileWhy(EPERM) + ")",
                                        "tolva-node: Tolva is not run; the BBS starts without auto-login"}));
  }
}

// The old batch file is removed by its name alone, in a directory that no
// other user owns or may write, reached without a link on the way; a link
// in its place is removed itself, never what it leads to. Otherwise it
// stays and the BBS starts without auto-login. Both sources.
TEST(NodeOwnFiles, AnOldBatchFileIsRemovedOnlyWhereItIsTheNodesOwn) {
  enum class Place {
    LinkOnTheWay,     // BATCH's directory is a link to another directory, holding an old batch file
    LinkInItsPlace,   // BATCH is a link to a file elsewhere
    OtherUsersPlace,  // BATCH's directory is another user's
    OpenPlace,        // BATCH's directory may be written by all
  };
  struct Case {
    const char* title;
    Place place;
    bool rootOnly;
  };
  const Case cases[] = {
      {"a link on the way to a root-only file", Place::LinkOnTheWay, true},
      {"a link in its place to a root-only file", Place::LinkInItsPlace, false},
      {"in another user's directory", Place::OtherUsersPlace, true},
      {"in a directory all may write", Place::OpenPlace, false},
  };
  const std::string stale = "MAX -jOlga;Other -W\r\n";
  for (const Case& c : cases) {
    for (const std::string source : {"getty", "log"}) {
      SCOPED_TRACE(std::string(c.title) + ", CALLER_ID_SOURCE=" + source);
      if (c.rootOnly && SkippedAsNotRoot(c.title)) continue;
      e2e::TempDir dir, elsewhere;
      const bool inPlace = c.place == Place::LinkInItsPlace;
      MakeBbs(dir,
              {.batch = inPlace ? "login.bat" : "batch/login.bat", .logNumber = source == "getty" ? "" : "5551234"});
      // The root-only file elsewhere.
      elsewhere.Write("LOGIN.BAT", stale);
      ASSERT_EQ(chmod(elsewhere.File("LOGIN.BAT").c_str(), 0600), 0);
      std::string batch = "batch/LOGIN.BAT";
      switch (c.place) {
        case Place::LinkOnTheWay:
          ASSERT_EQ(symlink(elsewhere.Path().c_str(), dir.File("batch").c_str()), 0);
          break;
        case Place::LinkInItsPlace:
          batch = "LOGIN.BAT";
          ASSERT_EQ(symlink(elsewhere.File("LOGIN.BAT").c_str(), dir.File(batch).c_str()), 0);
          break;
        case Place::OtherUsersPlace:
        case Place::OpenPlace:
          dir.Write(batch, stale);
          ASSERT_EQ(chown(dir.File("batch").c_str(), c.place == Place::OpenPlace ? 0 : 65534, 0), 0);
          ASSERT_EQ(chmod(dir.File("batch").c_str(), c.place == Place::OpenPlace ? 0777 : 0755), 0);
          break;
      }
      Node node{.env = {"DEVICE=ttyS1", "CALLER_ID_SOURCE=" + source}};
      if (source == "getty") node.env.push_back("CALLER_ID=5551234");

      const e2e::RunResult result = RunNode(dir, node);

      EXPECT_EQ(result.exitCode, 0) << result.Dump();
      EXPECT_EQ(elsewhere.Read("LOGIN.BAT"), stale);
      const std::string console = dir.Read(kConsoleLog);
      if (inPlace) {
        // The link went; Tolva wrote a batch file of its own there.
        struct stat status {};
        ASSERT_EQ(lstat(dir.File(batch).c_str(), &status), 0);
        EXPECT_TRUE(S_ISREG(status.st_mode));
        EXPECT_EQ(BbsArguments(dir), kSam) << console;
        EXPECT_FALSE(Contains(console, "tolva-node: ")) << console;
        continue;
      }
      EXPECT_EQ(BbsArguments(dir), kOwnSwitches) << console;
      const int why = c.place == Place::LinkOnTheWay ? ELOOP : EPERM;
      EXPECT_TRUE(Contains(console, "tolva-node: cannot remove the old batch file " + batch + " (" + OwnFileWhy(why) +
                                        "); the BBS starts without auto-login\n"))
          << console;
      if (c.place != Place::LinkOnTheWay) {
        EXPECT_TRUE(dir.Exists(batch));
      }
    }
  }
}

#endif

}  // namespace
