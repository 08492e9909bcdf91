# cmake -DCHANGELOG=debian/changelog -DVERSION=1.03 -P changelog_version.cmake
# Fails unless the newest entry of the Debian changelog names VERSION, the
# version of the project() line.
file(STRINGS ${CHANGELOG} first_line LIMIT_COUNT 1)
if(NOT first_line MATCHES "^tolva \\(([^)]+)\\) ")
  message(FATAL_ERROR "${CHANGELOG}: no version on its first line: ${first_line}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "${CHANGELOG} names version ${CMAKE_MATCH_1}, CMakeLists.txt's project() ${VERSION}")
endif()
