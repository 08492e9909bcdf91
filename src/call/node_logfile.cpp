#include "call/node_logfile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "files/file_calls.h"
#include "call/own_file_problem.h"

bool BeginsWithOwnFirstLine(std::string_view start) {
  const std::string_view own = kOwnFirstLine;
  if (start.substr(0, own.size()) != own) return false;
  start.remove_prefix(own.size());
  return start == "\r" || start.substr(0, 2) == "\r\n";
}

bool FileBeginsWithOwnFirstLine(int fd) {
  char start[sizeof kOwnFirstLine + 2];
  const long got = ReadFileStart(fd, start, sizeof start);
  return got >= 0 && BeginsWithOwnFirstLine({start, static_cast<std::size_t>(got)});
}

bool StartFreshLogFile(const std::string& path, FreshLogFile& fresh, std::string& problem) {
  if (!FindOwnPlace(path, fresh.place)) {
    problem = "LOGFILE " + path + " cannot be written (" + OwnFileProblem(errno) + ")";
    return false;
  }
  Descriptor old;
  struct stat status;
  if (OpenOwnFile(fresh.place, old, status)) {
    if (!FileBeginsWithOwnFirstLine(old.Get())) {
      problem = "LOGFILE " + path +
                " does not begin with the node's first line, so it is not replaced (it may be the mailer's own "
                "log); give LOGFILE a file of its own, or remove an old copy";
      return false;
    }
  } else if (errno != ENOENT) {
    problem = "LOGFILE " + path + " is not replaced (" + OwnFileProblem(errno) + ")";
    return false;
  }
  if (!CreateFreshOwnFile(fresh.place, fresh.file, fresh.freshName)) {
    problem = "cannot make a fresh LOGFILE beside " + path + " (" + std::strerror(errno) + ")";
    return false;
  }
  WriteFreshLogFile(fresh, std::string(kOwnFirstLine) + "\r\n");
  return true;
}

void WriteFreshLogFile(FreshLogFile& fresh, std::string_view bytes) {
  if (fresh.failure == 0 && !WriteAllBytes(fresh.file.Get(), bytes.data(), static_cast<long>(bytes.size()))) {
    fresh.failure = errno != 0 ? errno : EIO;
  }
}

bool FinishFreshLogFile(FreshLogFile& fresh, std::string& problem) {
  if (!fresh.file.Close() && fresh.failure == 0) fresh.failure = errno;
  if (fresh.failure != 0) {
    problem =
        "cannot write the fresh LOGFILE " + fresh.freshName + " (" + std::strerror(fresh.failure) + "); it is removed";
    RemoveFreshOwnFile(fresh.place, fresh.freshName);
    return false;
  }
  if (!PutFreshOwnFileInPlace(fresh.place, fresh.freshName)) {
    problem = "cannot rename " + fresh.freshName + " to LOGFILE " + fresh.place.name + " (" + std::strerror(errno) +
              "); it is removed";
    RemoveFreshOwnFile(fresh.place, fresh.freshName);
    return false;
  }
  return true;
}

void DropFreshLogFile(FreshLogFile& fresh) {
  fresh.file = Descriptor();
  RemoveFreshOwnFile(fresh.place, fresh.freshName);
}
