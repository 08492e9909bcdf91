// Captures a standard stream of the program in an unlinked-on-exit file.
#include "harness/capture_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "harness/run_support.h"
#include "harness/temp_dir.h"

namespace e2e {

// mkostemp makes a uniquely named file, and its open descriptor also marks that the file exists.
// TakeContent and the destructor both close it and unlink the path, whichever comes first.
bool CaptureFile::Create(std::string& error) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = (base != nullptr && *base != '\0') ? base : "/tmp";
  pattern += "/tolva-e2e-out-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  // mkostemp rewrites the X's in place, so it needs a writable, null-terminated copy.
  buffer.push_back('\0');
  fd_ = mkostemp(buffer.data(), O_CLOEXEC);
  if (fd_ < 0) {
    error = Errno("cannot create " + pattern);
    return false;
  }
  path_ = buffer.data();
  return true;
}

std::string CaptureFile::TakeContent() {
  if (fd_ < 0) return {};
  CloseFd(fd_);
  std::string content = ReadFileBytes(path_);
  unlink(path_.c_str());
  return content;
}

CaptureFile::~CaptureFile() {
  if (fd_ >= 0) {
    CloseFd(fd_);
    unlink(path_.c_str());
  }
}

}  // namespace e2e
