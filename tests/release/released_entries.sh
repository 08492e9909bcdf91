#!/usr/bin/env bash
# tests/release/released_entries.sh SOURCE_DIR WORK_DIR
# scripts/released-entries on copies of debian/changelog, debian/NEWS and
# their checksums, row by row: the copy as recorded passes; an edit of a
# released entry, its removal or a released entry without a checksum fails,
# naming it; an edit of the newest entry passes. The copy's missing
# checksums are recorded first, so that the rows hold in a tree whose newest
# entry is not a release of this project's own (a binNMU's, an NMU's);
# scripts/lint checks the tree itself.
set -euo pipefail
source_dir=$1
work=$2
failures=0

# row NAME EXPECTED EDIT: EDIT (a shell command run in a fresh copy's debian/)
# and then the check, which must end with EXPECTED (pass or fail) and, on a
# failure, name the entry in its words.
row() {
  local name=$1 expected=$2 edit=$3 words=${4:-} output status=0
  rm -rf "$work"
  mkdir -p "$work/debian"
  cp "$source_dir"/debian/{changelog,NEWS,released-entries.sha256} "$work/debian/"
  "$source_dir/scripts/released-entries" record "$work" >/dev/null
  (cd "$work/debian" && eval "$edit")
  output=$("$source_dir/scripts/released-entries" check "$work" 2>&1) || status=$?
  local got=pass
  [ "$status" -eq 0 ] || got=fail
  if [ "$got" != "$expected" ] || { [ -n "$words" ] && [[ $output != *"$words"* ]]; }; then
    echo "$name: $got, expected $expected${words:+ naming \"$words\"}; said:"
    echo "$output"
    failures=1
  fi
}

newest=$(sed -n '1s/^tolva (\([^)]*\)).*/\1/p' "$source_dir/debian/changelog")
row "the entries as recorded" pass ':'
row "a word of the 1.03 changelog entry" fail \
  "sed -i '/^tolva (1.03) /,/^ -- /s/sample BBS\\./sample BBS!/' changelog" "changelog: the entry of 1.03,"
row "a trailing space in the 1.03.1 NEWS entry" fail \
  "sed -i '/^tolva (1.03.1) /,/^ -- /s/^\\(  The start-up script.*\\)\$/\\1 /' NEWS" "NEWS: the entry of 1.03.1,"
row "the 1.03.1 trailer's date" fail \
  "sed -i '/^tolva (1.03.1) /,/^ -- /s/20:00:00/20:00:01/' changelog" "changelog: the entry of 1.03.1,"
row "the 1.03 NEWS entry removed" fail \
  "sed -i '/^tolva (1.03) /,/^ -- /d' NEWS" "NEWS: the released entry of 1.03 is gone"
row "a checksum missing" fail \
  "sed -i '/  changelog 1.03\$/d' released-entries.sha256" "changelog: the released entry of 1.03 has no checksum"
row "the newest entry, $newest, edited" pass "sed -i '3i\\  * An added line.' changelog"
row "a new release on top: the entries below need their checksums" fail \
  "{ printf 'tolva (9.9) unstable; urgency=medium\\n\\n  * Next.\\n\\n -- A <a@example.org>  Mon, 04 Jan 2027 00:00:00 +0000\\n\\n'; cat changelog; } >c && mv c changelog" \
  "changelog: the released entry of $newest has no checksum"
exit "$failures"
