#pragma once
// The system calls of the file layer, made whole: each is retried while a
// signal interrupts it (EINTR), and a write that makes no progress counts as a
// failure, so no loop waits forever on a device that accepts nothing.

#include <sys/types.h>

#include <cstdint>

// open() and openat(); -1 on failure.
int OpenRetrying(const char* path, int flags, mode_t mode);
int OpenAtRetrying(int directory, const char* name, int flags, mode_t mode);
// open() and openat() that never wait for the other end of a FIFO: a FIFO
// without a writer is opened at once (and can then be seen and refused), one
// without a reader fails. The descriptor is made blocking again for what
// follows. flags must hold no status flag but O_NONBLOCK (no O_APPEND).
int OpenWithoutWaiting(const char* path, int flags, mode_t mode);
int OpenAtWithoutWaiting(int directory, const char* name, int flags, mode_t mode);
// read() and pread(): the number of bytes read, 0 at the end, -1 on failure.
long ReadRetrying(int fd, void* bytes, long count);
long ReadAtRetrying(int fd, void* bytes, long count, std::int64_t offset);
// Writes all count bytes; false when a write fails or writes nothing (errno
// EIO then).
bool WriteAllBytes(int fd, const void* bytes, long count);
// ftruncate() to 0 bytes.
bool EmptyOpenFile(int fd);
// close(). Linux releases the descriptor even when close reports EINTR, so it
// is never retried and EINTR counts as done.
bool CloseDescriptor(int fd);
