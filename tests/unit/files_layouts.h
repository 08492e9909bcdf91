// The pieces the file layer's tests lay their directories out with.
#pragma once

#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tolva_test {

inline void Directory(const std::string& path, mode_t mode) {
  ASSERT_EQ(mkdir(path.c_str(), 0700), 0) << path;
  ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
}

inline void Link(const std::string& target, const std::string& path) {
  ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0) << path;
}

// A directory "shared" of the mode, and "node" (0700) in it.
inline std::function<void(const std::string&)> NodeBelowShared(mode_t mode) {
  return [mode](const std::string& d) {
    Directory(d + "/shared", mode);
    Directory(d + "/shared/node", 0700);
  };
}

}  // namespace tolva_test
