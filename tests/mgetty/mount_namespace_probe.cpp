/*
 * Runs unshare once as a child process and turns its exit into a verdict. The result starts as
 * NotRun, so each early return only has to fill in the reason; Usable and Refused are set once the
 * child is known to have exited. The child's standard error goes to a file in the scratch
 * directory, which is read back as the reason for a refusal.
 */
#include "mount_namespace_probe.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "harness/temp_dir.h"

extern char** environ;

namespace mgetty_test {

namespace {

// The lines of `text` joined into one, for a one-line reason.
std::string OneLine(const std::string& text) {
  // A line end becomes "; " only after some text, and separators left at the end are cut off: two
  // lines a and b give "a; b".
  std::string line;
  for (const char character : text) {
    if (character != '\n') {
      line += character;
    } else if (!line.empty()) {
      line += "; ";
    }
  }
  while (line.ends_with("; ")) line.resize(line.size() - 2);
  return line;
}

}  // namespace

NamespaceProbe ProbeMountNamespace(const std::string& scratchDir) {
  NamespaceProbe probe;
  const std::string mountPoint = scratchDir + "/probe-mount";
  const std::string errors = scratchDir + "/probe.err";
  // A directory left by an earlier probe makes this fail too, so each probe needs its own scratch
  // directory.
  if (mkdir(mountPoint.c_str(), 0755) != 0) {
    probe.words = "cannot make " + mountPoint + ": " + std::strerror(errno);
    return probe;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The shell takes "sh" as $0 and mountPoint as $1, so the path is not parsed as shell text.
  std::vector<std::string> words = {
      "unshare", "--mount", "--propagation", "private", "/bin/sh", "-c", "mount -n -t tmpfs tolva-test-probe \"$1\"",
      "sh",      mountPoint};
  // argv points into the strings of words, which must stay unchanged until the spawn returns.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, "unshare", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself instead of setting errno.
  if (spawned != 0) {
    probe.words = std::string("cannot run unshare: ") + std::strerror(spawned);
    return probe;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      probe.words = std::string("cannot wait for unshare: ") + std::strerror(errno);
      return probe;
    }
  }
  if (!WIFEXITED(status)) {
    probe.words = "unshare ended by signal " + std::to_string(WTERMSIG(status));
    return probe;
  }
  if (WEXITSTATUS(status) == 0) {
    probe.outcome = NamespaceProbe::Outcome::Usable;
    return probe;
  }
  probe.outcome = NamespaceProbe::Outcome::Refused;
  probe.words = OneLine(e2e::ReadFileBytes(errors));
  if (probe.words.empty()) probe.words = "unshare exited with " + std::to_string(WEXITSTATUS(status));
  return probe;
}

}  // namespace mgetty_test
