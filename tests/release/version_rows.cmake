# cmake -DSOURCE_DIR=. -DWORK_DIR=DIR -P version_rows.cmake
# The rule by which a Debian version names the program's, row by row, through
# both of its homes: changelog_version.cmake (the build's test) and
# package_version_fits of scripts/project-version.sh (scripts/package and the
# autopkgtest). Each row: a changelog version, then whether it names 1.03.2.
set(program_version 1.03.2)
set(rows
  "1.03.2|fits"           # the release itself
  "1.03.2+b1|fits"        # a binNMU (dch --bin-nmu)
  "1.03.2+nmu1|fits"      # a non-maintainer upload of a native package
  "1.03.2+deb12u1|fits"   # a stable update
  "1.03.2~rc1|fits"       # a version before the release
  "1.03.2-1|fits"         # a Debian revision
  "1.03.20|refused"       # another version that begins alike
  "1.03|refused"          # the version before, shorter
  "1.03.2.1|refused"      # a longer version
  "1.03.3+b1|refused")    # another release's binNMU
file(MAKE_DIRECTORY ${WORK_DIR})
set(failures "")
foreach(row IN LISTS rows)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 package_version)
  list(GET fields 1 expected)
  set(changelog ${WORK_DIR}/changelog)
  file(WRITE ${changelog} "tolva (${package_version}) unstable; urgency=medium\n\n  * An entry.\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DCHANGELOG=${changelog} -DVERSION=${program_version}
      -P ${SOURCE_DIR}/tests/release/changelog_version.cmake
    RESULT_VARIABLE build_status OUTPUT_QUIET ERROR_QUIET)
  execute_process(COMMAND sh -c ". \"$1\" && package_version_fits \"$2\" \"$3\"" sh
      ${SOURCE_DIR}/scripts/project-version.sh ${package_version} ${program_version}
    RESULT_VARIABLE script_status)
  foreach(home build script)
    if(${home}_status EQUAL 0)
      set(got fits)
    else()
      set(got refused)
    endif()
    if(NOT got STREQUAL expected)
      string(APPEND failures "\n  ${package_version}: ${home} ${got}, expected ${expected}")
    endif()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "Debian versions against the program's ${program_version}:${failures}")
endif()
