// Fixture files for the end-to-end tests: a scratch directory that cleans up
// after itself, and whole-file read/write helpers.
#pragma once

#include <string>

namespace e2e {

// Whole content of a file, byte for byte. Records a test failure and returns
// "" if the file cannot be read.
std::string ReadFileBytes(const std::string& path);

// Replaces the file's content with `bytes` (creating it, mode 0644). Records a
// test failure if the file cannot be written.
void WriteFileBytes(const std::string& path, const std::string& bytes);

// A fresh directory under $TMPDIR (or /tmp), removed with everything in it
// when the object is destroyed.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const;
  // Path of `name` inside the directory; `name` may contain subdirectories.
  std::string File(const std::string& name) const;

  // Writes a file in the directory, creating missing subdirectories.
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;
  // Creates a named pipe (mode 0600) and returns its path.
  std::string MakeFifo(const std::string& name) const;

 private:
  std::string path_;
};

}  // namespace e2e
