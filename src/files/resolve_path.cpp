/*
 * Turns a configured name into a path that the callers can open. The name is first tried whole; if
 * it is missing, the path is rebuilt from left to right, each component being looked up in the
 * directory resolved so far. A component without a match is kept, so a true result does not mean
 * that the file exists.
 */
#include "files/resolve_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstddef>

#include "files/file_calls.h"
#include "text/characters.h"

namespace {

// lstat does not follow a final symbolic link, so a dangling link counts as existing.
bool Exists(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}

// Only the entry is upper-cased: "Users" matches the component "USERS", but a component holding
// a-z matches nothing here.
bool EqualsUpperCased(std::string_view entry, std::string_view component) {
  if (entry.size() != component.size()) return false;
  for (std::size_t i = 0; i < entry.size(); ++i) {
    if (UpperByte(static_cast<unsigned char>(entry[i])) != static_cast<unsigned char>(component[i])) return false;
  }
  return true;
}

// The entry of directory whose upper-cased name equals component, first in
// byte order; empty when there is none. The entries are read straight from
// the system into a buffer of their own (no stream, no allocation).
std::string FindEntry(const std::string& directory, std::string_view component) {
  std::string best;
  const int fd = OpenRetrying(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return best;
  alignas(dirent64) char entries[16384];
  for (;;) {
    const ssize_t filled = getdents64(fd, entries, sizeof entries);
    // Both the end (0) and a failure (negative) stop the scan, and the best match so far stands.
    if (filled <= 0) break;
    for (ssize_t at = 0; at < filled;) {
      const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
      const std::string_view name = entry->d_name;
      // Directory order is arbitrary; keeping the smallest name makes the choice repeatable.
      if (EqualsUpperCased(name, component) && (best.empty() || name < best)) best = name;
      // Entries vary in length, so d_reclen leads to the next one.
      at += entry->d_reclen;
    }
  }
  CloseDescriptor(fd);
  return best;
}

}  // namespace

bool ResolvePath(std::string_view name, std::string& path) {
  if (name.find('\0') != std::string_view::npos) {
    errno = ENOENT;
    return false;
  }
  path.assign(name);
  if (path.empty() || Exists(path)) return true;

  std::string resolved = name.front() == '/' ? "/" : "";
  std::size_t start = 0;
  // At the last component end is name.size(), so start passes it and the loop ends. Empty
  // components are skipped: "/A//B/" gives A and B, and the closing slash is dropped.
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view component = name.substr(start, end - start);
    start = end + 1;
    if (component.empty()) continue;

    std::string candidate = resolved;
    if (!candidate.empty() && candidate.back() != '/') candidate += '/';
    // The whole name as written was looked at first, and is missing.
    const std::string asIs = candidate + std::string(component);
    const bool exists = asIs != name && Exists(asIs);
    if (component != "." && component != ".." && !exists) {
      // For "/DATA/LOG" with only "/data/log" on disk, the root gives "data", and LOG is then
      // sought in "/data".
      const std::string entry = FindEntry(resolved, component);
      candidate += entry.empty() ? std::string(component) : entry;
    } else {
      candidate += component;
    }
    resolved = std::move(candidate);
  }
  path = std::move(resolved);
  return true;
}
