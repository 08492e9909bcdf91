// The working directory for the length of a scope, for the file layer's tests
// that spell a path relative to it.
#pragma once

#include <fcntl.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <string>

#include "files/descriptor.h"

namespace tolva_test {

// Moves to path ("" stays where it is), and back to the directory before at
// the end of the scope.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::string& path) : before_(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)) {
    if (!path.empty()) {
      EXPECT_EQ(chdir(path.c_str()), 0) << path;
    }
  }
  ~WorkingDirectory() { EXPECT_EQ(fchdir(before_.Get()), 0); }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  Descriptor before_;
};

}  // namespace tolva_test
