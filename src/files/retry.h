#pragma once
// A system call that a signal interrupted (EINTR) is made again.

#include <cerrno>

// Runs call() again while it fails with EINTR (a signal came meanwhile); the
// result of the last call.
template <typename Call>
auto RetryWhileInterrupted(Call call) -> decltype(call()) {
  decltype(call()) result;
  do {
    result = call();
  } while (result < 0 && errno == EINTR);
  return result;
}
