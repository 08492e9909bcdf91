// Bytes shown readably in failure messages: control characters escaped,
// UTF-8 left as it is.
#pragma once

#include <cstddef>
#include <string>

namespace e2e {

// At most `limit` bytes of `bytes`, then the whole length if there are more.
std::string Printable(const std::string& bytes, size_t limit);

}  // namespace e2e
