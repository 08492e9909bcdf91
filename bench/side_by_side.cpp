// tolva-side-by-side CSV RUNS WARMUP [OPTION...] NAME COMMAND... [-- NAME COMMAND...]...:
// times whole runs of each command, taking turns (one run of each, in an
// order that rotates, RUNS times over), so that a change in the machine's load
// falls on every command alike instead of on whichever a sequential timer ran
// at that moment. Each run starts in a session of its own without a
// controlling terminal, with standard output on /dev/null. A run that ends
// with another status than its command's (0 unless --status gives one) or by
// a signal stops the timing. Writes CSV to the file
// CSV: command,mean,stddev,median,min,max in seconds, one line per command,
// as hyperfine's --export-csv does for those columns.
// Options, each naming the command it is for:
//   --append NAME FILE TEXT  before each run of NAME, outside the timed part,
//                            appends the bytes of the file TEXT to FILE;
//   --stamp NAME FILE        NAME's run is timed up to the moment written in
//                            FILE by the program it ends in (tolva-stamp-bbs:
//                            CLOCK_MONOTONIC as "SECONDS NANOSECONDS"), which
//                            must be there when the run ends; its whole run,
//                            to its end, is timed too, as NAME-to-end;
//   --status NAME CODE       NAME's runs end with exit status CODE (a node
//                            whose BBS cannot be run ends with 127);
//   --env NAME VAR=VALUE     NAME runs with VAR set to VALUE in its
//                            environment (the others keep the timer's).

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
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Command {
  std::string name;
  std::vector<char*> argv;  // ends with nullptr
  std::vector<double> seconds;
  std::string appendTo;  // --append: the file, and the text added before each run
  std::string appended;
  std::string stampFile;                 // --stamp: where the run's end of timing is written
  std::vector<double> toTheEnd;          // with --stamp, the whole runs
  int status = 0;                        // --status: the exit status of a run that counts
  std::vector<std::string> environment;  // the timer's, with --env's settings
  std::vector<char*> envp;               // ends with nullptr
};

// Before a run of command: its lines added to the file they go to.
bool Prepare(const Command& command) {
  if (command.appendTo.empty()) return true;
  std::ofstream file(command.appendTo, std::ios::app | std::ios::binary);
  file << command.appended;
  file.close();
  return static_cast<bool>(file);
}

// The moment the stamp in path holds, in seconds; negative when there is none.
double ReadStamp(const std::string& path) {
  std::ifstream file(path);
  long long seconds = -1, nanoseconds = -1;
  if (!(file >> seconds >> nanoseconds) || seconds < 0 || nanoseconds < 0) return -1;
  return static_cast<double>(seconds) + static_cast<double>(nanoseconds) * 1e-9;
}

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// One run of command; its wall time in seconds, or a negative value when it
// could not be started or did not end with status 0. With a stamp, stamped
// is the time up to it (negative when the run left none).
double RunOnce(const Command& command, double& stamped) {
  if (!command.stampFile.empty()) std::remove(command.stampFile.c_str());
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  const double start = Now();
  pid_t pid = 0;
  const int failure = posix_spawn(&pid, command.argv[0], &actions, &attributes, command.argv.data(),
                                  const_cast<char**>(command.envp.data()));
  int status = 0;
  const bool ended = failure == 0 && waitpid(pid, &status, 0) == pid;
  const double elapsed = Now() - start;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != command.status) return -1;
  if (!command.stampFile.empty()) stamped = ReadStamp(command.stampFile) - start;
  return elapsed;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// An --append, --stamp, --status or --env, given before the commands.
struct Option {
  std::string kind, name, file, text;
};

// One line of the CSV: the figures of the times s.
void WriteRow(FILE* out, const std::string& name, const std::vector<double>& s) {
  double sum = 0;
  for (const double value : s) sum += value;
  const double mean = sum / static_cast<double>(s.size());
  double squares = 0;
  for (const double value : s) squares += (value - mean) * (value - mean);
  const double stddev = s.size() > 1 ? std::sqrt(squares / static_cast<double>(s.size() - 1)) : 0;
  std::fprintf(out, "%s,%.9f,%.9f,%.9f,%.9f,%.9f\n", name.c_str(), mean, stddev, Median(s),
               *std::min_element(s.begin(), s.end()), *std::max_element(s.begin(), s.end()));
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Option> options;
  int first = 4;
  while (first < argc && (std::strcmp(argv[first], "--append") == 0 || std::strcmp(argv[first], "--stamp") == 0 ||
                          std::strcmp(argv[first], "--status") == 0 || std::strcmp(argv[first], "--env") == 0)) {
    const bool append = std::strcmp(argv[first], "--append") == 0;
    const int words = append ? 4 : 3;
    if (first + words > argc) break;
    options.push_back({argv[first], argv[first + 1], argv[first + 2], append ? argv[first + 3] : ""});
    first += words;
  }
  if (argc < 6 || argc - first < 2) {
    std::fprintf(stderr,
                 "usage: tolva-side-by-side CSV RUNS WARMUP [--append NAME FILE TEXT] [--stamp NAME FILE] [--status "
                 "NAME CODE] [--env NAME VAR=VALUE]... NAME COMMAND... [-- NAME COMMAND...]...\n");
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
  for (int i = first; i < argc; ++i) {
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
    for (char** variable = environ; *variable != nullptr; ++variable) command.environment.emplace_back(*variable);
  }
  for (const Option& option : options) {
    auto named =
        std::find_if(commands.begin(), commands.end(), [&](const Command& c) { return c.name == option.name; });
    if (named == commands.end()) {
      std::fprintf(stderr, "tolva-side-by-side: %s %s names no command\n", option.kind.c_str(), option.name.c_str());
      return 2;
    }
    if (option.kind == "--stamp") {
      named->stampFile = option.file;
      continue;
    }
    if (option.kind == "--status") {
      named->status = std::atoi(option.file.c_str());
      continue;
    }
    if (option.kind == "--env") {
      const std::size_t equals = option.file.find('=');
      if (equals == std::string::npos || equals == 0) {
        std::fprintf(stderr, "tolva-side-by-side: --env %s needs VAR=VALUE\n", option.name.c_str());
        return 2;
      }
      const std::string prefix = option.file.substr(0, equals + 1);
      std::erase_if(named->environment, [&](const std::string& v) { return v.compare(0, prefix.size(), prefix) == 0; });
      named->environment.push_back(option.file);
      continue;
    }
    std::ifstream text(option.text, std::ios::binary);
    named->appended.assign(std::istreambuf_iterator<char>(text), std::istreambuf_iterator<char>());
    named->appendTo = option.file;
    if (!text && !text.eof()) {
      std::fprintf(stderr, "tolva-side-by-side: cannot read %s\n", option.text.c_str());
      return 2;
    }
  }

  for (Command& command : commands) {
    for (std::string& variable : command.environment) command.envp.push_back(variable.data());
    command.envp.push_back(nullptr);
  }

  const std::size_t count = commands.size();
  for (int round = 0; round < warmup + runs; ++round) {
    for (std::size_t turn = 0; turn < count; ++turn) {
      Command& command = commands[(turn + static_cast<std::size_t>(round)) % count];
      if (!Prepare(command)) {
        std::fprintf(stderr, "tolva-side-by-side: cannot add to %s\n", command.appendTo.c_str());
        return 1;
      }
      double stamped = 0;
      const double seconds = RunOnce(command, stamped);
      if (seconds < 0) {
        std::fprintf(stderr, "tolva-side-by-side: %s failed or did not exit with %d\n", command.name.c_str(),
                     command.status);
        return 1;
      }
      if (!command.stampFile.empty() && stamped <= 0) {
        std::fprintf(stderr, "tolva-side-by-side: %s left no stamp in %s\n", command.name.c_str(),
                     command.stampFile.c_str());
        return 1;
      }
      if (round < warmup) continue;
      if (command.stampFile.empty()) {
        command.seconds.push_back(seconds);
      } else {
        command.seconds.push_back(stamped);
        command.toTheEnd.push_back(seconds);
      }
    }
  }

  FILE* out = std::fopen(csv, "w");
  if (out == nullptr) {
    std::perror(csv);
    return 2;
  }
  std::fprintf(out, "command,mean,stddev,median,min,max\n");
  for (const Command& command : commands) {
    WriteRow(out, command.name, command.seconds);
    if (!command.toTheEnd.empty()) WriteRow(out, command.name + "-to-end", command.toTheEnd);
  }
  return std::fclose(out) == 0 ? 0 : 2;
}
