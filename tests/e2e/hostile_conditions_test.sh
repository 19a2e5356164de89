#!/usr/bin/env bash
# Nothing is lost, and nothing hangs or crashes, when the disk fills and
# frees up again, when two processes meet on one results folder, when the
# data set is the current folder or a fan of links, when an image is a
# decompression bomb, or when the display goes away.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

mounted=
trap '[ -n "$mounted" ] && umount "$mounted" 2>/dev/null; cleanup' EXIT

start_display

# start_in FOLDER ARGS...: like start_session, in FOLDER below $work.
start_in() {
  local folder=$1
  shift
  shown=0
  (cd "$work/$folder" && exec "$build/matchjudge" "$@" > "$work/stdout" 2> "$work/stderr" < /dev/null) &
  session_pid=$!
}

# ---------------------------------------------------------------------------
# A disk that fills and frees up again. results/ is a tmpfs of 64 KiB; the
# images have long names, so that journal lines are long and the journal
# soon needs another page of the full disk.
long=$(printf 'x%.0s' $(seq 1 150))
mkdir -p "$work/results"
if ! mount -t tmpfs -o size=64k tmpfs "$work/results" 2>/dev/null; then
  echo "SKIP: the disk-full cases need to mount a tmpfs (root), which is not allowed here"
else
  mounted="$work/results"
  fill_disk() { dd if=/dev/zero of="$work/results/filler" bs=4k > /dev/null 2>&1 || true; }

  # Full at the start: the session refuses before its first pair.
  rm -rf "$work/set"
  mkdir -p "$work/set/bridge"
  cp "$fixtures/bridge/a.png" "$fixtures/bridge/b.png" "$work/set/bridge/"
  fill_disk
  start_session set
  wait_exit 1
  grep -q "^matchjudge: cannot write the journal results/.*: No space left on device$" "$work/stderr" ||
    fail "a full disk at the start was not named: $(cat "$work/stderr")"
  [ "$(ls "$work/results")" = filler ] || fail "a refused start left $(ls "$work/results")"
  rm "$work/results/filler"

  rm -rf "$work/set"
  mkdir -p "$work/set/bridge"
  cp "$fixtures/bridge/a.png" "$work/set/bridge/a$long.png"
  cp "$fixtures/bridge/b.png" "$work/set/bridge/b$long.png"
  answers=(y n n y  n y y n  y y n n  n y n y)
  start_session set
  judge "${answers[@]:0:2}"
  results=$(results_folder)
  fill_disk
  # Answers go on until one meets the full disk: the journal refuses it
  # and no further answer is taken.
  given=2
  while [ "$(grep -c -F "no answer is taken until the journal can be written" "$work/stderr" || true)" -eq 0 ]; do
    # About 350 bytes a line: the journal needs a new page by the 11th.
    [ $given -lt 13 ] || fail "the journal never met the full disk"
    wait_for_pair
    press "${answers[$given]}"
    given=$((given + 1))
    tries=0
    until [ "$(count_lines "Done computing matches")" -gt $shown ] ||
          grep -q -F "no answer is taken until" "$work/stderr"; do
      sleep 0.1
      tries=$((tries + 1))
      [ $tries -lt $patience ] || fail "neither the next pair nor the journal's failure came"
    done
  done
  refused=$((given - 1))
  [ "$(journal_events "$results")" -eq $refused ] || fail "the journal does not hold the $refused answers it took"
  [ -z "$(tail -c 1 "$results/session.journal")" ] || fail "the refused line was not cut back off the journal"
  press y  # no answer now
  press t  # the disk is still full
  wait_for_error "cannot write the journal" 2
  [ "$(journal_events "$results")" -eq $refused ] || fail "an answer was taken while the journal could not be written"
  rm "$work/results/filler"
  press t
  wait_for_error "the journal is written again" 1
  judge "${answers[@]:$given:3}"
  wait_for_journal_events=$((given + 3))
  tries=0
  until [ "$(journal_events "$results")" -ge $wait_for_journal_events ]; do
    sleep 0.1
    tries=$((tries + 1))
    [ $tries -lt $patience ] || fail "the journal never held $wait_for_journal_events answers"
  done
  kill_session KILL

  start_session --resume "$results" set
  judge "${answers[@]:$((given + 3))}"
  wait_for_line "Completed 4/4 (100%) comparisons for this system" 1
  press q
  wait_exit 0
  expect_file "$results/bridge.csv" "$(csv_file "a$long" "b$long" 1 0 0 1  0 1 1 0  1 1 0 0  0 1 0 1)
"
  umount "$mounted"
  mounted=
  rm -rf "$work/results"
  echo "ok: a disk that filled and freed up lost no answer"
fi

# ---------------------------------------------------------------------------
# Two processes on one results folder: the second refuses at once, naming
# the first.
bridge_data_set
start_session set
judge y n
results=$(results_folder)
first=$session_pid
status=0
(cd "$work" && exec "$build/matchjudge" --resume "$results" set > "$work/second.out" 2> "$work/second.err" < /dev/null) ||
  status=$?
[ $status -eq 1 ] || fail "a second session on the folder ended with $status"
grep -q "is in use by process $first: one session at a time may write to a results folder" "$work/second.err" ||
  fail "the second session did not name the first: $(cat "$work/second.err")"
kill_session KILL
start_session --resume "$results" set
judge n y
first=$session_pid
(cd "$work" && exec "$build/matchjudge" --resume "$results" set > "$work/second.out" 2> "$work/second.err" < /dev/null) ||
  true
grep -q "is in use by process $first" "$work/second.err" || fail "two resumes were both accepted"
judge y y y y  y y y y  y y y y
wait_for_line "Completed 4/4 (100%) comparisons for this system" 3
press q
wait_exit 0
expect_file "$results/bridge.csv" "$(csv_file a b 1 0 0 1  1 1 1 1  1 1 1 1  1 1 1 1)
"
rm -rf "$work/results"
echo "ok: one process per results folder"

# ---------------------------------------------------------------------------
# The data set as the current folder: its own results folder is not a
# landmark, so the session can be resumed from there, and a new start there
# judges the photographs only.
bridge_data_set
start_in set .
judge y y
results=$(cd "$work/set" && ls -d results/*/)
kill_session KILL
start_in set --resume "$results" .
judge n n  y y y y  y y y y  y y y y
wait_for_line "Completed 4/4 (100%) comparisons for this system" 3
press q
wait_exit 0
grep -q "results/.* is the results folder of a matchjudge session: not scanned as photographs" "$work/stderr" ||
  fail "the results folder was not said to be left out: $(cat "$work/stderr")"
expect_file "$work/set/$results/bridge.csv" "$(csv_file a b 1 1 0 0  1 1 1 1  1 1 1 1  1 1 1 1)
"
sleep 1  # a folder of its own for the next start
start_in set .
wait_for_pair
[ "$(grep -c '^Landmark : ' "$work/stdout")" -eq 1 ] && grep -q -x "Landmark : bridge" "$work/stdout" ||
  fail "a start in the data set judged its results: $(grep '^Landmark' "$work/stdout")"
close_window
wait_exit 0
rm -rf "$work/set/results"
echo "ok: the data set as the current folder"

# ---------------------------------------------------------------------------
# A fan of links, 20 levels of four links each to the next level: scanned
# folder by folder, the one image is listed once. Without a display the
# start stops after the scan.
rm -rf "$work/fan"
mkdir -p "$work/fan/level20"
cp "$fixtures/bridge/a.png" "$work/fan/level20/"
for level in $(seq 0 19); do
  folder="$work/fan/level$level"
  [ $level -eq 0 ] && folder="$work/fan"
  mkdir -p "$folder"
  for link in l1 l2 l3 l4; do ln -s "$work/fan/level$((level + 1))" "$folder/$link"; done
done
status=0
(cd "$work" && timeout 60 env -u DISPLAY "$build/matchjudge" fan > "$work/stdout" 2> "$work/stderr" < /dev/null) ||
  status=$?
[ $status -eq 1 ] || fail "the fan of links ended with status $status (124: still scanning after 60 s)"
grep -q "^matchjudge: no display to show the pairs on: DISPLAY is not set" "$work/stderr" ||
  fail "no word of the missing display: $(cat "$work/stderr")"
[ ! -e "$work/results" ] || fail "a start without a display left a results folder"
echo "ok: a fan of links and no display"

# ---------------------------------------------------------------------------
# A decompression bomb beside a photograph, under a limit of address space
# far below what decoding it would take: the bomb is named and judged as
# an unreadable image, the photograph as usual. The limit given is part of
# the resume command.
rm -rf "$work/set"
mkdir -p "$work/set/bomb"
cp "$fixtures/bridge/a.png" "$work/set/bomb/a.png"
"$build/e2e-png-bomb" 30000 "$work/set/bomb/z.png"
shown=0
(cd "$work" && ulimit -v 4000000 &&
  exec "$build/matchjudge" --max-megapixels 120 set > "$work/stdout" 2> "$work/stderr" < /dev/null) &
session_pid=$!
judge y n n y
wait_for_pair
kill_session INT
grep -q "^warning: an image of 30000 x 30000 pixels, above the limit of 120 megapixels, judged without features: set/bomb/z.png$" \
  "$work/stderr" || fail "the bomb was not named: $(cat "$work/stderr")"
grep -q "^matchjudge: interrupted; .* --resume .* --max-megapixels 120$" "$work/stderr" ||
  fail "the resume command lacks the pixel limit: $(cat "$work/stderr")"
rm -rf "$work/results"
echo "ok: a decompression bomb"

# ---------------------------------------------------------------------------
# A limited address space (ulimit -v): threads that cannot be had no longer
# abort the session from inside OpenCV's thread pool; the whole session is
# judged.
bridge_data_set
shown=0
(ulimit -v 1000000 && cd "$work" && exec "$build/matchjudge" set > "$work/stdout" 2> "$work/stderr" < /dev/null) &
session_pid=$!
judge y y y y  n n n n  y n y n  n y n y
wait_for_line "Completed 4/4 (100%) comparisons for this system" 4
press q
wait_exit 0
expect_file "$(results_folder)/bridge.csv" "$(csv_file a b 1 1 1 1  0 0 0 0  1 0 1 0  0 1 0 1)
"
rm -rf "$work/results"
echo "ok: a limited address space"

# ---------------------------------------------------------------------------
# The display goes away in the middle of a session: the process ends, and
# says how to resume.
bridge_data_set
start_session set
judge y
wait_for_pair
kill "$xvfb_pid"
xvfb_pid=
tries=0
while kill -0 "$session_pid" 2>/dev/null; do
  sleep 0.1
  tries=$((tries + 1))
  [ $tries -lt $patience ] || fail "matchjudge outlived its display"
done
wait "$session_pid" || true
session_pid=
grep -q "^matchjudge: the session ended unfinished; every answer given is in the journal; resume with: " \
  "$work/stderr" || fail "no resume line when the display went away: $(cat "$work/stderr")"
echo "PASS hostile conditions"
