#pragma once
// An owning file descriptor: closed when it goes out of scope, moved from one
// owner to the next, never copied. A closing that fails is not reported here:
// a caller whose result depends on it (a written file) closes with Close and
// tests the result.

#include <utility>

class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      CloseQuietly();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { CloseQuietly(); }

  int Get() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }
  // Gives the descriptor up to the caller, who then closes it.
  int Release() { return std::exchange(fd_, -1); }
  // Closes now; false when close() reported a failure.
  bool Close();

 private:
  // Closes, leaving errno as it was, so that a failure before it is still told.
  void CloseQuietly();
  int fd_ = -1;
};
