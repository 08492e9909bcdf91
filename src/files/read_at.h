#pragma once
// The one pread() of the file layer, on its own so that the unit tests and
// the fuzz targets can link a stand-in that makes chosen bytes unreadable
// (tests/support/unreadable_read_at.cpp): read_at.cpp is linked into the
// program alone.

#include <cstdint>

// pread(): the number of bytes read, 0 at the end, -1 on failure (errno set).
long ReadAt(int fd, void* bytes, long count, std::int64_t offset);
