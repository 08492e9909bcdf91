#include "files/resolve_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>

#include "text/characters.h"

namespace {

bool Exists(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}

bool EqualsUpperCased(std::string_view entry, std::string_view component) {
  if (entry.size() != component.size()) return false;
  for (std::size_t i = 0; i < entry.size(); ++i) {
    if (UpperByte(static_cast<unsigned char>(entry[i])) != static_cast<unsigned char>(component[i])) return false;
  }
  return true;
}

// The entry of directory whose upper-cased name equals component, first in
// byte order; empty when there is none.
std::string FindEntry(const std::string& directory, std::string_view component) {
  std::string best;
  DIR* listing = opendir(directory.empty() ? "." : directory.c_str());
  if (listing == nullptr) return best;
  while (const dirent* entry = readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (EqualsUpperCased(name, component) && (best.empty() || name < best)) best = name;
  }
  closedir(listing);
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
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view component = name.substr(start, end - start);
    start = end + 1;
    if (component.empty()) continue;

    std::string candidate = resolved;
    if (!candidate.empty() && candidate.back() != '/') candidate += '/';
    if (component != "." && component != ".." && !Exists(candidate + std::string(component))) {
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
