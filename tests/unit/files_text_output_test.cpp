/*
 * Tests writing text files in two ways: Access::Shared writes into the file that is there, while
 * Access::OwnerOnly puts a fresh file of mode 0600 in its place. Each run goes through
 * CreateTextOutput, text and line ends, and CloseTextOutput, whose result counts because written
 * bytes may still be held until then. The tests then look at the bytes, mode, owner, links and
 * directory entries, since a replacement can go wrong in each of these.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "files/text_output.h"
#include "support/phase_test.h"

namespace {

using tolva_test::ReadBytes;
using TextOutputTest = tolva_test::TempDirTest;

// stat follows links, so for a link this is the mode of the file it leads to. The mask drops the
// file type and keeps the permission, set-id and sticky bits.
mode_t ModeOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// The names in the directory, so that a fresh file left behind shows.
std::set<std::string> Entries(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) names.insert(entry.path().filename());
  return names;
}

// Writes one line from creation to close and tells whether every step worked.
bool WriteLine(const std::string& path, Access access, const std::string& line) {
  TextOutput output;
  if (!CreateTextOutput(output, ShortText(path), access)) return false;
  const bool written = WriteOutputText(output, ShortText(line)) && WriteOutputLineEnd(output);
  // The close stands on the left of && so that it runs even after a failed write; the other way
  // round, the output would stay open.
  return CloseTextOutput(output, IfUnwritten::LeaveAsIs) && written;
}

TEST_F(TextOutputTest, ReplacesAnExistingFileWithTheLinesWritten) {
  for (const Access access : {Access::Shared, Access::OwnerOnly}) {
    const std::string path = Path("out.txt");
    // The old content is longer than the 771 bytes written below (three times 255 and a CR LF), so
    // a file that was not cut would show leftover "o"s.
    std::ofstream(path) << std::string(2000, 'o');
    const std::string longText(255, 'L');  // several texts overrun the held buffer
    TextOutput output;
    ASSERT_TRUE(CreateTextOutput(output, ShortText(path), access));
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(WriteOutputText(output, ShortText(longText)));
      EXPECT_TRUE(WriteOutputLineEnd(output));
    }
    EXPECT_TRUE(CloseTextOutput(output, IfUnwritten::LeaveAsIs));
    EXPECT_EQ(ReadBytes(path), longText + "\r\n" + longText + "\r\n" + longText + "\r\n");
  }
}

// Whatever the umask and whatever the mode before, the owner alone may read
// and write, and nothing of the fresh file's making is left in the directory.
TEST_F(TextOutputTest, OwnerOnlyIsExactly0600) {
  // A umask of 0277 would turn a requested 0600 into 0400, so the mode has to be set apart from
  // creation. The rows with an existing file show that its old mode, wider or narrower, does not
  // carry over.
  const struct {
    bool existing;
    mode_t modeBefore, umask;
  } cases[] = {{false, 0, 022}, {false, 0, 0277}, {true, 0644, 022}, {true, 0666, 0}, {true, 0400, 0277}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.modeBefore) + " umask " + std::to_string(c.umask));
    const std::string path = Path("batch.bat");
    // Takes away the file of the row before, so that a row marked as not existing really starts
    // without one.
    std::filesystem::remove(path);
    if (c.existing) {
      std::ofstream(path) << "old";
      ASSERT_EQ(chmod(path.c_str(), c.modeBefore), 0);
    }
    // The umask belongs to the whole process, so it is changed for this one call only and put back
    // before any check can create files of its own.
    const mode_t umaskBefore = umask(c.umask);
    const bool written = WriteLine(path, Access::OwnerOnly, "new");
    umask(umaskBefore);
    EXPECT_TRUE(written);
    EXPECT_EQ(ModeOf(path), 0600u);
    EXPECT_EQ(ReadBytes(path), "new\r\n");
    // Only the final name may remain; a temporary file from the replacement would appear as a
    // second entry.
    EXPECT_EQ(Entries(dir_), std::set<std::string>{"batch.bat"});
  }
}

// A descriptor opened on the old file before reads the old bytes afterwards,
// not the new line; the shared way writes into that very file.
TEST_F(TextOutputTest, OwnerOnlyLeavesAnEarlierDescriptorOnTheOldFile) {
  const struct {
    Access access;
    std::string seenThroughEarlierDescriptor;
  } cases[] = {{Access::OwnerOnly, "old line\r\n"}, {Access::Shared, "secret\r\n"}};
  for (const auto& c : cases) {
    const std::string path = WriteFile("batch.bat", "old line\r\n");
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    // Opened while the mode still lets others read. A descriptor stays with the file it was opened
    // on, even when the name is given to another file later.
    const int earlier = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(earlier, 0);
    EXPECT_TRUE(WriteLine(path, c.access, "secret"));
    char bytes[64] = {};
    // Reads what the earlier descriptor's file holds now: the old line if the name got a new file,
    // the new line if that same file was written.
    const ssize_t got = pread(earlier, bytes, sizeof bytes, 0);
    close(earlier);
    ASSERT_GE(got, 0);
    EXPECT_EQ(std::string(bytes, static_cast<std::size_t>(got)), c.seenThroughEarlierDescriptor);
    EXPECT_EQ(ReadBytes(path), "secret\r\n");
  }
}

// A symbolic link stays a link: the file it leads to is replaced, in its own
// directory; a dangling link gets its file made.
TEST_F(TextOutputTest, OwnerOnlyReplacesTheFileALinkLeadsTo) {
  std::filesystem::create_directory(Path("bbs"));
  const std::string target = WriteFile("bbs/login.bat", "old line\r\n");
  ASSERT_EQ(symlink("bbs/login.bat", Path("link.bat").c_str()), 0);
  // Two links in a row, so that following just the first would replace link.bat, itself a link.
  ASSERT_EQ(symlink("link.bat", Path("link-to-link.bat").c_str()), 0);
  ASSERT_EQ(symlink("bbs/later.bat", Path("dangling.bat").c_str()), 0);

  EXPECT_TRUE(WriteLine(Path("link-to-link.bat"), Access::OwnerOnly, "new"));
  EXPECT_TRUE(std::filesystem::is_symlink(Path("link.bat")));
  EXPECT_TRUE(std::filesystem::is_symlink(Path("link-to-link.bat")));
  EXPECT_EQ(ReadBytes(target), "new\r\n");
  EXPECT_EQ(ModeOf(target), 0600u);

  // The link's target does not exist yet; the new file must appear as bbs/later.bat, not in place
  // of the link.
  EXPECT_TRUE(WriteLine(Path("dangling.bat"), Access::OwnerOnly, "made"));
  EXPECT_TRUE(std::filesystem::is_symlink(Path("dangling.bat")));
  EXPECT_EQ(ReadBytes(Path("bbs/later.bat")), "made\r\n");
  // Both directories are listed, because a leftover could lie beside the link or beside the
  // target.
  EXPECT_EQ(Entries(Path("bbs")), (std::set<std::string>{"later.bat", "login.bat"}));
  EXPECT_EQ(Entries(dir_), (std::set<std::string>{"bbs", "dangling.bat", "link-to-link.bat", "link.bat"}));
}

TEST_F(TextOutputTest, OwnerOnlyWritesADeviceAsItIsAndKeepsItsMode) {
  const mode_t before = ModeOf("/dev/null");
  // The capitals are matched to /dev/null without regard to case. Replacing it like a plain file
  // would put an ordinary file where the device was, which a root run could really do.
  EXPECT_TRUE(WriteLine("/DEV/NULL", Access::OwnerOnly, "line"));
  EXPECT_EQ(ModeOf("/dev/null"), before);
}

// Replacing another owner's file keeps that owner; only a privileged run can,
// so the test needs root.
TEST_F(TextOutputTest, OwnerOnlyKeepsTheOwnerOfTheFileItReplaces) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another owner";
  const std::string path = WriteFile("batch.bat", "old line\r\n");
  // Any owner other than root will do; the new file is made by root and would belong to root
  // unless the owner were carried over.
  ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  EXPECT_TRUE(WriteLine(path, Access::OwnerOnly, "new"));
  struct stat status {};
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 65534u);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  EXPECT_EQ(ReadBytes(path), "new\r\n");
}

TEST_F(TextOutputTest, FailuresAreReportedAndLeaveNothingBehind) {
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
  std::filesystem::create_directory(Path("folder"));
  for (const Access access : {Access::Shared, Access::OwnerOnly}) {
    TextOutput output;
    EXPECT_FALSE(CreateTextOutput(output, ShortText(Path("missing/out.txt")), access));
    EXPECT_FALSE(CreateTextOutput(output, ShortText(Path("pipe")), access));  // no reader: not waited on
    EXPECT_FALSE(CreateTextOutput(output, ShortText(Path("folder")), access));
    // Cut at the NUL, the name would be new.txt and creation would succeed; the listing below
    // would then show that file as well.
    EXPECT_FALSE(CreateTextOutput(output, ShortText(Path("new.txt") + std::string("\0x", 2)), access));
    EXPECT_EQ(Entries(dir_), (std::set<std::string>{"folder", "pipe"}));

    // /dev/full opens normally, but each write to it fails as on a full disk.
    ASSERT_TRUE(CreateTextOutput(output, "/DEV/FULL", access));
    // The results of these two calls are not checked: the bytes may only be held so far, and the
    // failure is required at the close.
    WriteOutputText(output, "555-1234");
    WriteOutputLineEnd(output);
    EXPECT_FALSE(CloseTextOutput(output, IfUnwritten::Empty));
  }
}

}  // namespace
