# The release's date, YYYY-MM-DD, which the manual pages carry: the day of
# SOURCE_DATE_EPOCH when that is set (in UTC, as reproducible builds have it),
# otherwise the day of the newest entry of debian/changelog, as its trailer
# line writes it.
#   include(cmake/release_date.cmake)   sets TOLVA_RELEASE_DATE
#   cmake -P cmake/release_date.cmake   prints it (for scripts/lint)
get_filename_component(tolva_changelog ${CMAKE_CURRENT_LIST_DIR}/../debian/changelog ABSOLUTE)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  # string(TIMESTAMP) takes the time from SOURCE_DATE_EPOCH.
  string(TIMESTAMP TOLVA_RELEASE_DATE "%Y-%m-%d" UTC)
else()
  # The first trailer line: " -- NAME <ADDRESS>  Sun, 20 Dec 2026 08:00:00 +0000".
  file(STRINGS ${tolva_changelog} tolva_trailer REGEX "^ -- " LIMIT_COUNT 1)
  if(NOT tolva_trailer MATCHES "  [A-Z][a-z][a-z], ([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    message(FATAL_ERROR "${tolva_changelog}: no date on the newest entry's trailer line: ${tolva_trailer}")
  endif()
  set(tolva_day ${CMAKE_MATCH_1})
  set(tolva_year ${CMAKE_MATCH_3})
  set(tolva_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(FIND tolva_months ${CMAKE_MATCH_2} tolva_month)
  if(tolva_month LESS 0)
    message(FATAL_ERROR "${tolva_changelog}: no month named ${CMAKE_MATCH_2}: ${tolva_trailer}")
  endif()
  math(EXPR tolva_month "${tolva_month} + 1")
  foreach(part tolva_month tolva_day)
    if(${part} MATCHES "^[0-9]$")
      string(PREPEND ${part} 0)
    endif()
  endforeach()
  set(TOLVA_RELEASE_DATE ${tolva_year}-${tolva_month}-${tolva_day})
  if(NOT CMAKE_SCRIPT_MODE_FILE)
    # A new entry makes the pages again.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${tolva_changelog})
  endif()
endif()
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo ${TOLVA_RELEASE_DATE})
endif()
