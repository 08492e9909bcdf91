# cmake -DCHANGELOG=debian/changelog -DVERSION=1.03.2 -P changelog_version.cmake
# Fails unless the newest entry of the Debian changelog names VERSION, the
# version of the project() line: the same, or followed by "-" (a Debian
# revision), "+" (a binNMU, an NMU, a stable update: 1.03.2+b1) or "~" and
# anything after it, so that a package the archive rebuilds passes too.
# scripts/project-version.sh's package_version_fits holds the same rule.
file(STRINGS ${CHANGELOG} first_line LIMIT_COUNT 1)
if(NOT first_line MATCHES "^tolva \\(([^)]+)\\) ")
  message(FATAL_ERROR "${CHANGELOG}: no version on its first line: ${first_line}")
endif()
set(package_version ${CMAKE_MATCH_1})
string(LENGTH "${VERSION}" length)
string(SUBSTRING "${package_version}" 0 ${length} start)
set(rest "")
if(start STREQUAL VERSION)
  string(SUBSTRING "${package_version}" ${length} -1 rest)
endif()
if(NOT start STREQUAL VERSION OR NOT rest MATCHES "^([-+~].*)?$")
  message(FATAL_ERROR "${CHANGELOG} names version ${package_version}, which is not CMakeLists.txt's project() "
    "${VERSION}, nor it followed by -, + or ~")
endif()
