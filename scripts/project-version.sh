# shellcheck shell=sh
# Sourced by the project's scripts and by the autopkgtest (POSIX sh): the
# version's one home is the project() line of CMakeLists.txt.
#
# project_version prints that version (run from the top of the source tree).
project_version() {
  sed -n 's/^project(tolva VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt
}

# package_version_fits PACKAGE_VERSION PROGRAM_VERSION: true when the Debian
# version names the program's: the same, or followed by "-" (a Debian
# revision), "+" (a binNMU, an NMU, a stable update) or "~" (a version before
# it) and anything after that. 1.03.2+b1 fits 1.03.2; 1.03.20 and 1.03 do not.
# tests/release/changelog_version.cmake holds the same rule for the build.
package_version_fits() {
  case $1 in
    "$2" | "$2"[-+~]*) return 0 ;;
    *) return 1 ;;
  esac
}
