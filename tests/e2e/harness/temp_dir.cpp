/*
 * Gives a test a directory of its own and moves whole files in and out of it with plain system
 * calls. The constructor makes the directory and keeps its path, from which the other methods
 * build theirs, and the destructor removes the tree. Reading and writing go through the two free
 * functions, which also work on paths elsewhere. Failures to create, read or write are recorded as
 * test failures rather than thrown.
 */
#include "harness/temp_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

namespace e2e {

std::string ReadFileBytes(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    ADD_FAILURE() << "cannot open " << path << ": " << std::strerror(errno);
    return {};
  }
  std::string bytes;
  char buffer[8192];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      // Appended by count, so NUL bytes in the file are kept.
      bytes.append(buffer, static_cast<size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      ADD_FAILURE() << "cannot read " << path << ": " << std::strerror(errno);
      break;
    }
  }
  close(fd);
  return bytes;
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    ADD_FAILURE() << "cannot create " << path << ": " << std::strerror(errno);
    return;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n >= 0) {
      // A write may take only part of the data: if 10 bytes are left and 4 are taken, the next go
      // starts 4 bytes further on.
      done += static_cast<size_t>(n);
    } else if (errno != EINTR) {
      ADD_FAILURE() << "cannot write " << path << ": " << std::strerror(errno);
      break;
    }
  }
  // Some file systems report a failed write only at close.
  if (close(fd) != 0) {
    ADD_FAILURE() << "cannot close " << path << ": " << std::strerror(errno);
  }
}

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = (base != nullptr && *base != '\0') ? base : "/tmp";
  pattern += "/tolva-e2e-XXXXXX";
  // mkdtemp replaces the X's in place, so it needs a writable, NUL-terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp " << pattern << ": " << std::strerror(errno);
    // `path_` stays empty, which tells the destructor there is nothing to remove.
    return;
  }
  path_ = buffer.data();
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  std::error_code ec;
  // With `ec`, a file system error is not thrown out of the destructor; it is ignored.
  std::filesystem::remove_all(path_, ec);
}

const std::string& TempDir::Path() const { return path_; }

std::string TempDir::File(const std::string& name) const { return path_ + "/" + name; }

void TempDir::Write(const std::string& name, const std::string& bytes) const {
  std::filesystem::path target(File(name));
  std::error_code ec;
  // `ec` is not looked at: if a directory is missing afterwards, WriteFileBytes fails to open the
  // file and records that.
  std::filesystem::create_directories(target.parent_path(), ec);
  WriteFileBytes(target.string(), bytes);
}

std::string TempDir::Read(const std::string& name) const { return ReadFileBytes(File(name)); }

bool TempDir::Exists(const std::string& name) const {
  struct stat st {};
  // lstat does not follow links, so a symbolic link counts as existing even if its target is gone.
  return lstat(File(name).c_str(), &st) == 0;
}

std::string TempDir::MakeFifo(const std::string& name) const {
  std::string path = File(name);
  if (mkfifo(path.c_str(), 0600) != 0) {
    ADD_FAILURE() << "mkfifo " << path << ": " << std::strerror(errno);
  }
  return path;
}

}  // namespace e2e
