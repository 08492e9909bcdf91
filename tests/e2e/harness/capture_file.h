// A file that takes the place of the program's stdout or stderr, so a test can
// read what it wrote there apart from the terminal. Removed when read or
// destroyed.
#pragma once

#include <string>

namespace e2e {

class CaptureFile {
 public:
  CaptureFile() = default;
  ~CaptureFile();
  CaptureFile(const CaptureFile&) = delete;
  CaptureFile& operator=(const CaptureFile&) = delete;

  // Creates the file under $TMPDIR (or /tmp); false, with `error` set, if it
  // cannot.
  bool Create(std::string& error);
  // Its descriptor (close-on-exec) for the child to put in place, -1 if there
  // is none.
  int Fd() const { return fd_; }
  // Everything written to it, "" if it was never created; the file is gone
  // afterwards.
  std::string TakeContent();

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace e2e
