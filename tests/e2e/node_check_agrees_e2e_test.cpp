// tolva-node --check beside a call, on one set-up: each fault a sysop can
// make is a row, with what --check says of it and what a call then does. A
// call works when it ends with the BBS started for the known caller, logged
// in (or as DISABLE_AUTOLOGIN says); --check gives a problem (exit 1) exactly
// when the call does not work, and only notes or ok when it does.

#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "node_fixture.h"

namespace {

#ifdef TOLVA_NODE_TESTS

using namespace node_test;

constexpr uid_t kNobody = 65534;
const Arguments kSamWithPassword = {"-jSam;Q;Sample;y;!secret", "-p/etc/max/max.prm", "-w"};

// LOGFILE alone as the mailer's log, with one call's lines added since the
// node's record of it (mailer.log.position, beside OUTPUT).
void LogFileAlone(Bbs& bbs, Node& node) {
  bbs.logFile = "mailer.log";
  bbs.logNumber = "5551234";
  node.env[0] = "CALLER_ID_SOURCE=log";
  node.env[1] = "CALLER_ID";
}

// OUTPUT, and with it the record of LOGFILE alone, moved to run/, a
// directory the node's user may not write.
void RecordWhereItCannotBeKept(const e2e::TempDir& dir) {
  std::string config = dir.Read("tolva.cfg");
  const std::string output = "OUTPUT callerid.txt";
  config.replace(config.find(output), output.size(), "OUTPUT run/callerid.txt");
  dir.Write("tolva.cfg", config);
  ASSERT_EQ(mkdir(dir.File("run").c_str(), 0755), 0);
  std::filesystem::rename(dir.File("mailer.log.position"), dir.File("run/mailer.log.position"));
  dir.Write("run/callerid.txt", "");
  ASSERT_EQ(chmod(dir.File("run").c_str(), 0555), 0);
}

struct Row {
  const char* name;
  std::function<void(Bbs&, Node&)> change;         // of the set-up both runs share
  std::function<void(const e2e::TempDir&)> plant;  // after MakeBbs; may be empty
  // The piece of --check's problem line; "" when --check finds none.
  std::string problem;
  // What the BBS is started with when the call works; nullopt when it does
  // not (no BBS, or no login for the known caller).
  std::optional<Arguments> works;
  bool asNobody = false;          // needs root: the node's directory and both runs are nobody's
  bool asRoot = false;            // needs root: both runs are root's
  bool nobodysDirectory = false;  // with asRoot: the node's directory is nobody's
};

const Row kRows[] = {
    {"AllRight", [](Bbs&, Node&) {}, {}, "", kSam},
    {"PasswordsAllRight", [](Bbs& bbs, Node&) { bbs.extraLines = "ALLOWPASSWORD YES\r\n"; }, {}, "", kSamWithPassword},
    {"NoAutoLoginAndNoSwitch",
     [](Bbs& bbs, Node&) {
       bbs.loadCommand = "max";
       bbs.extraLines = "DISABLE_AUTOLOGIN YES\r\n";
     },
     {},
     "",
     kOwnSwitches},
    {"NoAutoLoginAndNoUserFile",
     [](Bbs& bbs, Node&) {
       bbs.userFile = false;
       bbs.batch = "gone/login.bat";
       bbs.extraLines = "DISABLE_AUTOLOGIN YES\r\n";
     },
     {},
     "",
     kOwnSwitches},
    {"UnknownKeyword", [](Bbs& bbs, Node&) { bbs.extraLines = "LOGFLIE other.log\r\n"; }, {}, "", kSam},
    {"BatchWhereOthersMayWriteWithoutPasswords", [](Bbs& bbs, Node&) { bbs.batch = "shared/login.bat"; },
     [](const e2e::TempDir& dir) {
       ASSERT_EQ(mkdir(dir.File("shared").c_str(), 0777), 0);
       ASSERT_EQ(chmod(dir.File("shared").c_str(), 01777), 0);
     },
     "", kSam, true},
    // Run as root over a directory of root's, Tolva's run keeps root's rights,
    // and then writes only where no other user may change its files.
    {"RootNodeWithBatchWhereOthersMayWrite", [](Bbs& bbs, Node&) { bbs.batch = "shared/login.bat"; },
     [](const e2e::TempDir& dir) {
       ASSERT_EQ(mkdir(dir.File("shared").c_str(), 0777), 0);
       ASSERT_EQ(chmod(dir.File("shared").c_str(), 01777), 0);
     },
     "is not in a directory only root may change", std::nullopt, false, true},
    // Run as root over the BBS user's directory: the node acts as that user.
    {"RootNodeInTheBbsUsersDirectory", [](Bbs&, Node&) {}, {}, "", kSam, false, true, true},

    {"LogFileAloneWithItsRecord", LogFileAlone, {}, "", kSam},

    {"LoadMaxWithoutASwitch",
     [](Bbs& bbs, Node&) { bbs.loadCommand = "max"; },
     {},
     "LOADMAX \"MAX\" holds no \"-\"",
     std::nullopt},
    {"ConfigurationMissing",
     [](Bbs&, Node& node) { node.config = "none.cfg"; },
     {},
     "TOLVA_CONFIG none.cfg cannot be read (No such file or directory)",
     std::nullopt},
    {"ConfigurationUnreadable", [](Bbs&, Node&) {},
     [](const e2e::TempDir& dir) { ASSERT_EQ(chmod(dir.File("tolva.cfg").c_str(), 0200), 0); },
     "TOLVA_CONFIG tolva.cfg cannot be read (Permission denied)", std::nullopt, true},
    {"ConfigurationAFifo", [](Bbs&, Node& node) { node.config = "tolva.fifo"; },
     [](const e2e::TempDir& dir) { dir.MakeFifo("tolva.fifo"); },
     "TOLVA_CONFIG tolva.fifo is a named pipe, not a regular file", std::nullopt},
    // TOLVA, a program that reads the configuration itself, is not run on it either.
    {"ConfigurationAFifoWithTolvaProgram",
     [](Bbs&, Node& node) {
       node.config = "tolva.fifo";
       node.tolva = TOLVA_BINARY;
     },
     [](const e2e::TempDir& dir) { dir.MakeFifo("tolva.fifo"); },
     "TOLVA_CONFIG tolva.fifo is a named pipe, not a regular file", std::nullopt},
    {"ConfigurationADirectory",
     [](Bbs&, Node& node) { node.config = "bin"; },
     {},
     "TOLVA_CONFIG bin is a directory, not a regular file",
     std::nullopt},
    {"ModemStringEmpty",
     [](Bbs& bbs, Node&) { bbs.modemString = ""; },
     {},
     "\"No MODEMSTRING keyword in the logfile!\"",
     std::nullopt},
    {"AllowPasswordNeitherYesNorNo",
     [](Bbs& bbs, Node&) { bbs.extraLines = "ALLOWPASSWORD maybe\r\n"; },
     {},
     "\"No AllowPassword keyword in config file!\"",
     std::nullopt},
    {"UserFileMissing",
     [](Bbs& bbs, Node&) { bbs.userFile = false; },
     {},
     "USERBBS USER.BBS cannot be read",
     std::nullopt},
    {"OutputADirectory", [](Bbs&, Node&) {},
     [](const e2e::TempDir& dir) { ASSERT_EQ(mkdir(dir.File("CALLERID.TXT").c_str(), 0755), 0); },
     "OUTPUT CALLERID.TXT cannot be written (Is a directory)", std::nullopt},
    {"BatchDirectoryMissing",
     [](Bbs& bbs, Node&) { bbs.batch = "gone/login.bat"; },
     {},
     "BATCH GONE/LOGIN.BAT: its directory GONE cannot be written",
     std::nullopt},
    {"PasswordBatchWhereOthersMayWrite",
     [](Bbs& bbs, Node&) {
       bbs.batch = "shared/login.bat";
       bbs.extraLines = "ALLOWPASSWORD YES\r\n";
     },
     [](const e2e::TempDir& dir) {
       ASSERT_EQ(mkdir(dir.File("shared").c_str(), 0777), 0);
       ASSERT_EQ(chmod(dir.File("shared").c_str(), 01777), 0);
     },
     "ALLOWPASSWORD is YES, and BATCH shared/LOGIN.BAT is refused", std::nullopt},
    {"LogFileDirectoryMissing", [](Bbs& bbs, Node&) { bbs.logFile = "gone/node.log"; }, {}, "LOGFILE", std::nullopt},
    {"LogFileAloneRecordALink", LogFileAlone,
     [](const e2e::TempDir& dir) {
       std::filesystem::rename(dir.File("mailer.log.position"), dir.File("record"));
       ASSERT_EQ(symlink("record", dir.File("mailer.log.position").c_str()), 0);
     },
     "the position record mailer.log.position cannot be trusted: it is a symbolic link", std::nullopt},
    {"LogFileAloneRecordOfAnotherLog", LogFileAlone,
     [](const e2e::TempDir& dir) { dir.Write("mailer.log.position", "1 1 0 other.log\n"); },
     "the position record mailer.log.position cannot be trusted: it is of another log, other.log", std::nullopt},
    {"LogFileAloneRecordCannotBeKept", LogFileAlone, RecordWhereItCannotBeKept,
     "the position record run/mailer.log.position cannot be kept: a call cannot write in OUTPUT's directory",
     std::nullopt, true},
    {"UnknownCallerIdSource",
     [](Bbs&, Node& node) { node.env[0] = "CALLER_ID_SOURCE=modem"; },
     {},
     "CALLER_ID_SOURCE must be log or getty, not \"modem\"",
     std::nullopt},
    {"BbsNamesNoProgram", [](Bbs&, Node& node) { node.bbsCommand = "  "; }, {}, "BBS names no program", std::nullopt},
    {"BbsNotFound",
     [](Bbs&, Node& node) { node.bbsCommand = "maxx -w"; },
     {},
     "BBS: the program maxx is not found",
     std::nullopt},
};

// A line of the report that begins with "problem: " and holds piece.
bool HasProblem(const std::string& report, const std::string& piece) {
  for (std::size_t start = 0; start < report.size();) {
    std::size_t end = report.find('\n', start);
    if (end == std::string::npos) end = report.size();
    const std::string line = report.substr(start, end - start);
    if (line.rfind("problem: ", 0) == 0 && Contains(line, piece)) return true;
    start = end + 1;
  }
  return false;
}

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

std::vector<std::string> AsNobody(const std::vector<std::string>& words) {
  std::vector<std::string> all = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  all.insert(all.end(), words.begin(), words.end());
  return all;
}

void GiveToNobody(const e2e::TempDir& dir) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path())) {
    ASSERT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
  }
  ASSERT_EQ(lchown(dir.Path().c_str(), kNobody, kNobody), 0);
}

// The node's directory as MakeBbs and the row make it: the getty source with
// the known caller's number, LOGFILE the node's own.
void MakeNode(const Row& row, const e2e::TempDir& dir, Node& node) {
  Bbs bbs{.logFile = "node.log", .logNumber = ""};
  // A row changes an entry in its place: each name is given once.
  node.env = {"CALLER_ID_SOURCE=getty", "CALLER_ID=5551234", "TOLVA_MGETTY_CONFIG=none",
              "TOLVA_MGETTY_LOGIN_CONFIG=none"};
  row.change(bbs, node);
  MakeBbs(dir, bbs);
  if (row.plant) row.plant(dir);
  if (row.asNobody || row.nobodysDirectory) GiveToNobody(dir);
}

class NodeCheckAgrees : public testing::TestWithParam<Row> {};

TEST_P(NodeCheckAgrees, WithWhatACallDoes) {
  const Row& row = GetParam();
  if ((row.asNobody || row.asRoot) && geteuid() != 0) GTEST_SKIP() << "needs root";
  const bool problem = !row.problem.empty();
  ASSERT_EQ(problem, !row.works.has_value()) << "a row where --check and the call disagree";

  // --check, its report kept outside the node's directory.
  e2e::TempDir checkDir, reports;
  Node check;
  MakeNode(row, checkDir, check);
  if (row.asNobody) GiveToNobody(reports);
  const std::string report = reports.File("check.out");
  check.startedBy = {"/bin/sh", "-c", "\"$0\" --check > '" + report + "'; echo $? > '" + report + ".status'"};
  if (row.asNobody) check.startedBy = AsNobody(check.startedBy);
  RunNode(checkDir, check);
  const std::string lines = reports.Read("check.out");
  EXPECT_EQ(reports.Read("check.out.status"), problem ? "1\n" : "0\n") << lines;
  if (problem) {
    EXPECT_TRUE(HasProblem(lines, row.problem)) << lines;
  } else {
    EXPECT_FALSE(Contains(lines, "problem: ")) << lines;
  }
  EXPECT_EQ(BbsArguments(checkDir), std::nullopt);

  // A call on the same set-up: it ends, and starts the BBS as the row says.
  e2e::TempDir callDir;
  Node call;
  MakeNode(row, callDir, call);
  if (row.asNobody) call.startedBy = AsNobody({});
  const e2e::RunResult result = RunNode(callDir, call);
  const std::optional<Arguments> started = BbsArguments(callDir);
  EXPECT_NE(result.exitCode, -1) << "the call did not end\n" << result.Dump();
  if (row.works.has_value()) {
    EXPECT_EQ(started, row.works) << result.Dump();
  } else {
    EXPECT_TRUE(!started.has_value() || (started != kSam && started != kSamWithPassword)) << result.Dump();
  }
  EXPECT_TRUE(FreshCopiesLeft(callDir).empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, NodeCheckAgrees, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& row) { return std::string(row.param.name); });

#endif

}  // namespace
