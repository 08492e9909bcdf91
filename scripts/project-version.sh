# shellcheck shell=bash
# Sourced by the project's scripts: project_version prints the version of the
# project() line of CMakeLists.txt, the version's one home (run from the top of
# the source tree).
project_version() {
  sed -n 's/^project(tolva VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt
}
