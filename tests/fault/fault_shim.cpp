// A preloaded library (LD_PRELOAD) that makes chosen file calls of the program
// fail, so the end-to-end tests see every failure through the real executable.
// It is test code only; the program knows nothing of it.
//
// TOLVA_FAULT holds rules separated by ";", each "CALL:CONDITION...:ACTION":
//   CALL       open (also open64, openat), read, pread, write, close, fchmod,
//              fchown, rename (also renameat), ftruncate
//   file=A|B   the call's file (for a descriptor: the name it was opened
//              under, following renames) contains A or B, without regard to case
//   offset=N   pread only: the bytes asked for include offset N
//   nth=K      only the K-th call that meets the rule's conditions
//   every=K    the 1st, (1+K)-th, (1+2K)-th ... such call
//   ACTION     an errno name (EIO, ENOSPC, EMFILE, EINTR, EPERM, EXDEV, ...):
//              the call fails with it (close closes first, as Linux does);
//              and for read, pread and write only:
//              short: read or write half the bytes asked for (at least one);
//              zero: read or write nothing and report 0;
//              cut=N: the file is cut to N bytes, then the call is made;
//              and for every call: hold: the call waits until a signal is
//              handled, then is made (the fault is reported, whole, before
//              it waits, so a test can tell when to send the signal);
//              pause=MS: likewise, but the call waits MS milliseconds, for a
//              process that holds its signals back.
// A rule that cannot be read ends the process with code 125.
// The first rule whose conditions hold acts. Each fault made is appended as a
// line "CALL FILE ACTION" to the file TOLVA_FAULT_REPORT names, if set.

#undef _FORTIFY_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

enum class Call { Open, Read, Pread, Write, Close, Fchmod, Fchown, Rename, Ftruncate, None };
enum class Action { Fail, Short, Zero, Cut, Hold, Pause };

constexpr int kMostRules = 16;
constexpr int kMostDescriptors = 1024;
constexpr std::size_t kPathRoom = 512;

struct Rule {
  Call call = Call::None;
  char files[kPathRoom] = {};  // alternatives separated by "|"; empty: any file
  long long offset = -1;
  long nth = 0, every = 0;
  Action action = Action::Fail;
  int error = 0;
  long long cutTo = 0;
  long long pauseMs = 0;
  char actionText[32] = {};
  long matched = 0;  // calls that met the conditions so far
};

Rule g_rules[kMostRules];
int g_ruleCount = 0;
bool g_parsed = false;
char g_paths[kMostDescriptors][kPathRoom];  // the name each descriptor was opened under

const struct {
  const char* name;
  Call call;
} kCalls[] = {{"open", Call::Open},     {"read", Call::Read},     {"pread", Call::Pread},
              {"write", Call::Write},   {"close", Call::Close},   {"fchmod", Call::Fchmod},
              {"fchown", Call::Fchown}, {"rename", Call::Rename}, {"ftruncate", Call::Ftruncate}};

const struct {
  const char* name;
  int error;
} kErrors[] = {{"EIO", EIO},     {"ENOSPC", ENOSPC}, {"EMFILE", EMFILE}, {"ENFILE", ENFILE},
               {"EINTR", EINTR}, {"EPERM", EPERM},   {"EACCES", EACCES}, {"EXDEV", EXDEV},
               {"EFBIG", EFBIG}, {"EDQUOT", EDQUOT}, {"EROFS", EROFS}};

const char* CallName(Call call) {
  for (const auto& known : kCalls) {
    if (known.call == call) return known.name;
  }
  return "?";
}

void CopyText(char* into, std::size_t room, const char* from, std::size_t length) {
  if (length >= room) length = room - 1;
  std::memcpy(into, from, length);
  into[length] = '\0';
}

// Reads one field "name=value" or "name" of a rule into rule; false when it
// means nothing.
bool TakeField(Rule& rule, const char* field, std::size_t length) {
  char text[kPathRoom];
  CopyText(text, sizeof text, field, length);
  if (rule.call == Call::None) {
    for (const auto& known : kCalls) {
      if (std::strcmp(text, known.name) == 0) rule.call = known.call;
    }
    return rule.call != Call::None;
  }
  if (std::strncmp(text, "file=", 5) == 0) {
    CopyText(rule.files, sizeof rule.files, text + 5, std::strlen(text + 5));
    return true;
  }
  if (std::strncmp(text, "offset=", 7) == 0) return (rule.offset = std::atoll(text + 7)) >= 0;
  if (std::strncmp(text, "nth=", 4) == 0) return (rule.nth = std::atol(text + 4)) > 0;
  if (std::strncmp(text, "every=", 6) == 0) return (rule.every = std::atol(text + 6)) > 0;
  CopyText(rule.actionText, sizeof rule.actionText, text, std::strlen(text));
  if (std::strcmp(text, "short") == 0) {
    rule.action = Action::Short;
    return true;
  }
  if (std::strcmp(text, "zero") == 0) {
    rule.action = Action::Zero;
    return true;
  }
  if (std::strcmp(text, "hold") == 0) {
    rule.action = Action::Hold;
    return true;
  }
  if (std::strncmp(text, "pause=", 6) == 0) {
    rule.action = Action::Pause;
    rule.pauseMs = std::atoll(text + 6);
    return true;
  }
  if (std::strncmp(text, "cut=", 4) == 0) {
    rule.action = Action::Cut;
    rule.cutTo = std::atoll(text + 4);
    return true;
  }
  for (const auto& known : kErrors) {
    if (std::strcmp(text, known.name) == 0) {
      rule.action = Action::Fail;
      rule.error = known.error;
      return true;
    }
  }
  return false;
}

// A rule that cannot be read ends the process at once, so a mistyped test
// cannot pass for want of its fault.
[[noreturn]] void RefuseRules(const char* rules) {
  static const char kMessage[] = "fault shim: cannot read TOLVA_FAULT: ";
  syscall(SYS_write, 2, kMessage, sizeof kMessage - 1);
  syscall(SYS_write, 2, rules, std::strlen(rules));
  syscall(SYS_write, 2, "\n", 1);
  _exit(125);
}

void ParseRules() {
  if (g_parsed) return;
  g_parsed = true;
  const char* rules = std::getenv("TOLVA_FAULT");
  if (rules == nullptr) return;
  const char* start = rules;
  while (*start != '\0') {
    const char* end = std::strchr(start, ';');
    if (end == nullptr) end = start + std::strlen(start);
    if (end > start) {
      if (g_ruleCount == kMostRules) RefuseRules(rules);
      Rule& rule = g_rules[g_ruleCount++];
      const char* field = start;
      while (field < end) {
        const char* fieldEnd = static_cast<const char*>(std::memchr(field, ':', static_cast<std::size_t>(end - field)));
        if (fieldEnd == nullptr) fieldEnd = end;
        if (!TakeField(rule, field, static_cast<std::size_t>(fieldEnd - field))) RefuseRules(rules);
        field = fieldEnd + 1;
      }
      const bool transfers = rule.call == Call::Read || rule.call == Call::Pread || rule.call == Call::Write;
      const bool anyCall = rule.action == Action::Fail || rule.action == Action::Hold || rule.action == Action::Pause;
      if (rule.actionText[0] == '\0' || (!anyCall && !transfers)) RefuseRules(rules);
    }
    start = *end == ';' ? end + 1 : end;
  }
}

bool FileMatches(const Rule& rule, const char* path) {
  if (rule.files[0] == '\0') return true;
  if (path == nullptr) return false;
  const char* alternative = rule.files;
  while (*alternative != '\0') {
    const char* bar = std::strchr(alternative, '|');
    const std::size_t length = bar == nullptr ? std::strlen(alternative) : static_cast<std::size_t>(bar - alternative);
    char wanted[kPathRoom];
    CopyText(wanted, sizeof wanted, alternative, length);
    if (length > 0 && strcasestr(path, wanted) != nullptr) return true;
    alternative += length + (bar == nullptr ? 0 : 1);
  }
  return false;
}

void Report(Call call, const char* path, const Rule& rule) {
  const char* report = std::getenv("TOLVA_FAULT_REPORT");
  if (report == nullptr) return;
  char line[2 * kPathRoom];
  const int length =
      std::snprintf(line, sizeof line, "%s %s %s\n", CallName(call), path == nullptr ? "-" : path, rule.actionText);
  if (length <= 0) return;
  const long fd = syscall(SYS_openat, AT_FDCWD, report, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::size_t written = static_cast<std::size_t>(length);
  syscall(SYS_write, fd, line, written < sizeof line ? written : sizeof line - 1);
  syscall(SYS_close, fd);
}

// Reports the held call, then waits until a signal is handled. Signals wait
// while the report is written, so a test that sends one as soon as it sees
// the report finds it whole; one sent before the wait is handled as it begins.
void HoldUntilSignal(Call call, const char* path, const Rule& rule) {
  sigset_t all, before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  Report(call, path, rule);
  sigsuspend(&before);
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

// The rule that acts on this call, or nullptr. first and count: the bytes a
// pread asks for.
const Rule* Decide(Call call, const char* path, long long first = -1, long long count = 0) {
  ParseRules();
  for (int i = 0; i < g_ruleCount; ++i) {
    Rule& rule = g_rules[i];
    if (rule.call != call || !FileMatches(rule, path)) continue;
    if (rule.offset >= 0 && !(first >= 0 && first <= rule.offset && rule.offset < first + count)) continue;
    const long number = ++rule.matched;
    if (rule.nth > 0 && number != rule.nth) continue;
    if (rule.every > 0 && (number - 1) % rule.every != 0) continue;
    if (rule.action == Action::Hold) {
      HoldUntilSignal(call, path, rule);
      return nullptr;
    }
    if (rule.action == Action::Pause) {
      Report(call, path, rule);
      struct timespec left = {static_cast<time_t>(rule.pauseMs / 1000),
                              static_cast<long>(rule.pauseMs % 1000) * 1000000};
      while (nanosleep(&left, &left) != 0 && errno == EINTR) {
      }
      return nullptr;
    }
    Report(call, path, rule);
    return &rule;
  }
  return nullptr;
}

const char* PathOf(int fd) {
  if (fd < 0 || fd >= kMostDescriptors || g_paths[fd][0] == '\0') return nullptr;
  return g_paths[fd];
}

void Remember(int fd, const char* path) {
  if (fd >= 0 && fd < kMostDescriptors) CopyText(g_paths[fd], kPathRoom, path, std::strlen(path));
}

void Forget(int fd) {
  if (fd >= 0 && fd < kMostDescriptors) g_paths[fd][0] = '\0';
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// True when `rule` makes the call fail: errno is then its error, and the
// call is not made (close excepted).
bool Fails(const Rule* rule) {
  if (rule == nullptr || rule->action != Action::Fail) return false;
  errno = rule->error;
  return true;
}

// A Cut acts on the file, then lets the call be made; true when the call is
// to be made.
bool ApplyCut(const Rule* rule, const char* path) {
  if (rule != nullptr && rule->action == Action::Cut && path != nullptr) {
    syscall(SYS_truncate, path, rule->cutTo);
    return true;
  }
  return false;
}

using OpenFunction = int (*)(const char*, int, ...);
using OpenAtFunction = int (*)(int, const char*, int, ...);

// A failing open opens nothing; one that succeeds is remembered by its name.
template <typename Real>
int OpenWithFaults(const char* path, Real real) {
  if (Fails(Decide(Call::Open, path))) return -1;
  const int fd = real();
  if (fd >= 0) Remember(fd, path);
  return fd;
}

mode_t ModeArgument(int flags, va_list arguments) {
  const bool takesMode = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
  return takesMode ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

template <typename Real>
ssize_t Transfer(Call call, int fd, Real real, std::size_t count, long long offset) {
  const char* path = PathOf(fd);
  const Rule* rule = Decide(call, path, offset, static_cast<long long>(count));
  if (rule == nullptr || ApplyCut(rule, path)) return real(count);
  switch (rule->action) {
    case Action::Fail:
      errno = rule->error;
      return -1;
    case Action::Zero:
      return 0;
    case Action::Short:
      return real(count > 1 ? count / 2 : count);
    case Action::Cut:
    case Action::Hold:  // Decide has waited already
    case Action::Pause:
      break;
  }
  return real(count);
}

// A call on a descriptor that a rule can only make fail: fchmod, fchown and
// ftruncate. The real function is the one of the call's name.
template <Call call, typename... Arguments>
int FailOrCall(int fd, Arguments... arguments) {
  static const auto real = Next<int (*)(int, Arguments...)>(CallName(call));
  if (Fails(Decide(call, PathOf(fd)))) return -1;
  return real(fd, arguments...);
}

// A rename, either way it is called: the names as given (a descriptor opened
// under the old name is then known by the new one).
template <typename Real>
int RenameWithFaults(const char* from, const char* to, Real real) {
  // A file= condition may name either side.
  char both[2 * kPathRoom];
  std::snprintf(both, sizeof both, "%s -> %s", from, to);
  if (Fails(Decide(Call::Rename, both))) return -1;
  const int result = real();
  if (result == 0) {
    for (int fd = 0; fd < kMostDescriptors; ++fd) {
      if (std::strcmp(g_paths[fd], from) == 0) Remember(fd, to);
    }
  }
  return result;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  static const auto real = Next<OpenFunction>("open");
  return OpenWithFaults(path, [&] { return real(path, flags, mode); });
}

int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  static const auto real = Next<OpenFunction>("open64");
  return OpenWithFaults(path, [&] { return real(path, flags, mode); });
}

int openat(int dirfd, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  static const auto real = Next<OpenAtFunction>("openat");
  return OpenWithFaults(path, [&] { return real(dirfd, path, flags, mode); });
}

int openat64(int dirfd, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  static const auto real = Next<OpenAtFunction>("openat64");
  return OpenWithFaults(path, [&] { return real(dirfd, path, flags, mode); });
}

ssize_t read(int fd, void* bytes, size_t count) {
  static const auto real = Next<ssize_t (*)(int, void*, size_t)>("read");
  return Transfer(
      Call::Read, fd, [&](size_t n) { return real(fd, bytes, n); }, count, -1);
}

ssize_t pread(int fd, void* bytes, size_t count, off_t offset) {
  static const auto real = Next<ssize_t (*)(int, void*, size_t, off_t)>("pread");
  return Transfer(
      Call::Pread, fd, [&](size_t n) { return real(fd, bytes, n, offset); }, count, offset);
}

ssize_t pread64(int fd, void* bytes, size_t count, off64_t offset) {
  static const auto real = Next<ssize_t (*)(int, void*, size_t, off64_t)>("pread64");
  return Transfer(
      Call::Pread, fd, [&](size_t n) { return real(fd, bytes, n, offset); }, count, offset);
}

ssize_t write(int fd, const void* bytes, size_t count) {
  static const auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
  return Transfer(
      Call::Write, fd, [&](size_t n) { return real(fd, bytes, n); }, count, -1);
}

int close(int fd) {
  static const auto real = Next<int (*)(int)>("close");
  const Rule* rule = Decide(Call::Close, PathOf(fd));
  Forget(fd);
  const int result = real(fd);
  return Fails(rule) ? -1 : result;
}

int fchmod(int fd, mode_t mode) { return FailOrCall<Call::Fchmod>(fd, mode); }

int fchown(int fd, uid_t owner, gid_t group) { return FailOrCall<Call::Fchown>(fd, owner, group); }

int ftruncate(int fd, off_t length) { return FailOrCall<Call::Ftruncate>(fd, length); }

int rename(const char* from, const char* to) {
  static const auto real = Next<int (*)(const char*, const char*)>("rename");
  return RenameWithFaults(from, to, [&] { return real(from, to); });
}

int renameat(int fromDirectory, const char* from, int toDirectory, const char* to) {
  static const auto real = Next<int (*)(int, const char*, int, const char*)>("renameat");
  return RenameWithFaults(from, to, [&] { return real(fromDirectory, from, toDirectory, to); });
}

}  // extern "C"
