// tolva-side-by-side CSV RUNS WARMUP NAME COMMAND... [-- NAME COMMAND...]...:
// times whole runs of each command, taking turns (one run of each, in an
// order that rotates, RUNS times over), so that a change in the machine's load
// falls on every command alike instead of on whichever a sequential timer ran
// at that moment. Each run starts in a session of its own without a
// controlling terminal, with standard output on /dev/null. A run that ends
// with a nonzero status or a signal stops the timing. Writes CSV to the file
// CSV: command,mean,stddev,median,min,max in seconds, one line per command,
// as hyperfine's --export-csv does for those columns.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Command {
  std::string name;
  std::vector<char*> argv;  // ends with nullptr
  std::vector<double> seconds;
};

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// One run of command; its wall time in seconds, or a negative value when it
// could not be started or did not end with status 0.
double RunOnce(const Command& command) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  const double start = Now();
  pid_t pid = 0;
  const int failure = posix_spawn(&pid, command.argv[0], &actions, &attributes, command.argv.data(), environ);
  int status = 0;
  const bool ended = failure == 0 && waitpid(pid, &status, 0) == pid;
  const double elapsed = Now() - start;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return elapsed;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: tolva-side-by-side CSV RUNS WARMUP NAME COMMAND... [-- NAME COMMAND...]...\n");
    return 2;
  }
  const char* csv = argv[1];
  const int runs = std::atoi(argv[2]);
  const int warmup = std::atoi(argv[3]);
  if (runs < 1 || warmup < 0) {
    std::fprintf(stderr, "tolva-side-by-side: RUNS must be 1 or more, WARMUP 0 or more\n");
    return 2;
  }
  std::vector<Command> commands(1);
  for (int i = 4; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) {
      commands.emplace_back();
    } else if (commands.back().name.empty()) {
      commands.back().name = argv[i];
    } else {
      commands.back().argv.push_back(argv[i]);
    }
  }
  for (Command& command : commands) {
    if (command.argv.empty()) {
      std::fprintf(stderr, "tolva-side-by-side: %s names no command\n", command.name.c_str());
      return 2;
    }
    command.argv.push_back(nullptr);
  }

  const std::size_t count = commands.size();
  for (int round = 0; round < warmup + runs; ++round) {
    for (std::size_t turn = 0; turn < count; ++turn) {
      Command& command = commands[(turn + static_cast<std::size_t>(round)) % count];
      const double seconds = RunOnce(command);
      if (seconds < 0) {
        std::fprintf(stderr, "tolva-side-by-side: %s failed or did not exit with 0\n", command.name.c_str());
        return 1;
      }
      if (round >= warmup) command.seconds.push_back(seconds);
    }
  }

  FILE* out = std::fopen(csv, "w");
  if (out == nullptr) {
    std::perror(csv);
    return 2;
  }
  std::fprintf(out, "command,mean,stddev,median,min,max\n");
  for (const Command& command : commands) {
    const std::vector<double>& s = command.seconds;
    double sum = 0;
    for (const double value : s) sum += value;
    const double mean = sum / static_cast<double>(s.size());
    double squares = 0;
    for (const double value : s) squares += (value - mean) * (value - mean);
    const double stddev = s.size() > 1 ? std::sqrt(squares / static_cast<double>(s.size() - 1)) : 0;
    std::fprintf(out, "%s,%.9f,%.9f,%.9f,%.9f,%.9f\n", command.name.c_str(), mean, stddev, Median(s),
                 *std::min_element(s.begin(), s.end()), *std::max_element(s.begin(), s.end()));
  }
  return std::fclose(out) == 0 ? 0 : 2;
}
