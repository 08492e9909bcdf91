#pragma once
// Paths from the configuration are upper case, while Linux names are
// case-sensitive. A path is used as written when it exists; otherwise each
// component that does not exist as written is looked up among its directory's
// entries whose name, with a-z upper-cased, equals it (the first in byte order
// when several do). A component that matches nothing stays as written, so the
// open fails in the ordinary way, or creates the file under the name as written.
//
// Every file a configuration value names is found through here. A name that
// holds a NUL byte names no file: false, with errno ENOENT, as for a missing
// file (the system would otherwise take the name as cut at the NUL).

#include <string>
#include <string_view>

bool ResolvePath(std::string_view name, std::string& path);
