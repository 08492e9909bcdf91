# shellcheck shell=bash
# Sourced by the benchmark scripts, run from the repository's top: the build,
# the timing, the peak memory and the report they share.

source scripts/ensure-packages.sh
ensure_packages cmake make g++ hyperfine time file

# package_options: the CMake options of the build the Debian package makes
# (debian/rules): no build type of CMake's own, dpkg-buildflags' flags with the
# package's hardening options (CPPFLAGS joined to CXXFLAGS, as debhelper does
# for CMake), the shared C++ runtime (TOLVA_SHARED_LIBSTDCXX).
set_package_options() {
  ensure_packages dpkg-dev
  local maint_options
  maint_options=$(sed -n 's/^export DEB_BUILD_MAINT_OPTIONS = //p' debian/rules)
  package_flags() { DEB_BUILD_MAINT_OPTIONS=$maint_options dpkg-buildflags --get "$1"; }
  package_options=(-DCMAKE_BUILD_TYPE=None -DTOLVA_SHARED_LIBSTDCXX=ON
    "-DCMAKE_CXX_FLAGS=$(package_flags CXXFLAGS) $(package_flags CPPFLAGS)"
    "-DCMAKE_EXE_LINKER_FLAGS=$(package_flags LDFLAGS)")
}

# TOLVA_PACKAGE_BUILD=ON in the environment asks for the package's build in
# every benchmark, in build directories named with "-package" after them.
package_build=${TOLVA_PACKAGE_BUILD:-OFF}
bench_suffix=
package_options=()
if [ "$package_build" = ON ]; then
  bench_suffix=-package
  set_package_options
fi

# release_build DIR LINKING TARGET...: builds the targets in DIR, Release (or
# as the package does, in DIR-package), without the tests, TOLVA_STATIC=LINKING,
# and TOLVA_SHARED_LIBSTDCXX as the environment says (OFF unless set).
release_build() {
  local dir=$1 static=$2
  shift 2
  [[ $dir == *"$bench_suffix" ]] || dir+=$bench_suffix
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DTOLVA_BENCH=ON -DTOLVA_STATIC="$static" \
    -DTOLVA_SHARED_LIBSTDCXX="${TOLVA_SHARED_LIBSTDCXX:-OFF}" "${package_options[@]}" >/dev/null
  cmake --build "$dir" -j "$(nproc)" --target "$@" >/dev/null
}

# packaged_build DIR TARGET...: builds the targets in DIR as the Debian
# package does, whatever TOLVA_PACKAGE_BUILD says.
packaged_build() {
  local dir=$1
  shift
  local package_options
  set_package_options
  cmake -S . -B "$dir" -DBUILD_TESTING=OFF -DTOLVA_BENCH=ON "${package_options[@]}" >/dev/null
  cmake --build "$dir" -j "$(nproc)" --target "$@" >/dev/null
}

# A Release Tolva with the benchmark helpers and the user-file tool, in
# build-bench/; sets tolva and bench_build. The linking is the default one
# (a PIE on the shared C library) unless TOLVA_STATIC=ON in the environment
# asks for the fully static build (TOLVA_SHARED_LIBSTDCXX=ON: the shared C++
# library for the programs that ask for it, as the Debian package links them).
linking=${TOLVA_STATIC:-OFF}
bench_build=$(pwd)/build-bench$bench_suffix
release_build "$bench_build" "$linking" tolva tolva-byte-reader tolva-side-by-side tolva-make-userfile
tolva=$bench_build/tolva
side_by_side_timer=$bench_build/bench/tolva-side-by-side
echo "tolva (TOLVA_STATIC=$linking TOLVA_SHARED_LIBSTDCXX=${TOLVA_SHARED_LIBSTDCXX:-OFF} TOLVA_PACKAGE_BUILD=$package_build): $(file -b "$tolva" | cut -d, -f1-2)"

# compare NAME RUNS hyperfine-arguments...: times the commands into NAME.csv.
# hyperfine itself runs without a controlling terminal (setsid), so Tolva's
# console text goes to standard output, which -N throws away; no command needs
# a shell or a wrapper of its own.
compare() {
  local name=$1 count=$2
  shift 2
  setsid -w hyperfine -N --style basic --warmup 3 --runs "$count" --export-csv "$name.csv" "$@"
}

# side_by_side NAME RUNS [OPTION...] NAME COMMAND... [-- NAME COMMAND...]...: times the
# commands into NAME.csv (the columns of compare's), taking turns: one run of
# each per round, the order rotating, RUNS rounds after a tenth as many to
# warm up. A change in the machine's load then falls on every command alike,
# where hyperfine, which runs one command's runs before the next, would lay
# it on whichever it hit. Commands are paths (no PATH search, no shell); each
# runs in a session of its own with standard output on /dev/null. The
# options (--append, --stamp) are tolva-side-by-side's (bench/side_by_side.cpp).
side_by_side() {
  local name=$1 count=$2
  shift 2
  "$side_by_side_timer" "$name.csv" "$count" $((count / 10 + 1)) "$@"
}

# peak CONFIG: Tolva's peak memory in KiB for a run on CONFIG.
peak() {
  setsid -w /usr/bin/time -v -o memory.txt "$tolva" "$1" > /dev/null
  awk -F': ' '/Maximum resident set size/ { print $2 }' memory.txt
}

# report NAME TITLE OTHER TARGET PEAK_KIB [TOLVA]: Tolva (the command named
# TOLVA, "tolva" unless given) against the command named OTHER in NAME.csv
# (columns command,mean,stddev,median,...). The ratio of the medians is the
# figure; other work on the machine shows in the means. An empty TARGET prints
# no verdict, an empty PEAK_KIB no memory line.
report() {
  local name=$1 title=$2 other=$3 target=$4 peak_kib=$5 mine=${6:-tolva}
  awk -F, -v title="$title" -v other="$other" -v target="$target" -v peak="$peak_kib" -v mine="$mine" '
    $1 == mine { tolvaMean = $2; tolva = $4 }
    $1 == other { otherMean = $2; them = $4 }
    END {
      ratio = tolva / them
      verdict = target == "" ? "" : (ratio <= target ? " (target <= " target ") ok" : " (target <= " target ") MISSED")
      printf "\n%s\n", title
      printf "  median: %s %.2f ms, %s %.2f ms, ratio %.3f%s\n", mine, tolva * 1000, other, them * 1000, ratio, verdict
      printf "  mean:   %s %.2f ms, %s %.2f ms, ratio %.3f\n", mine, tolvaMean * 1000, other, otherMean * 1000,
             tolvaMean / otherMean
      if (peak != "")
        printf "  peak memory of %s: %.1f MiB (target < 8) %s\n", mine, peak / 1024, peak < 8 * 1024 ? "ok" : "MISSED"
    }' "$name.csv"
}
