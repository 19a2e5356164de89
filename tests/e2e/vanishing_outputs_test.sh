#!/usr/bin/env bash
# Nothing is lost when what the session writes to goes away under it: the
# reader of standard output (head, less left with q), the results folder
# (rm -rf, git clean) or, between a session and its resume, a photograph's
# content; nor when a landmark is named like a file of the session's own.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

reader_pid=
trap '[ -n "$reader_pid" ] && kill "$reader_pid" 2>/dev/null; cleanup' EXIT

start_display

all_yes=(y y y y  y y y y  y y y y  y y y y)

# ---------------------------------------------------------------------------
# Standard output into a pipe whose reader leaves as the last pair is shown,
# as head does after its lines: the last answer still reaches the journal
# and the landmark file, the session ends as usual and says what the
# console lost.
bridge_data_set
mkfifo "$work/console"
# read_until_pair N: copies standard input to $work/stdout line by line
# until the Nth pair is shown, and leaves.
read_until_pair() {
  local line pairs=0
  while IFS= read -r line; do
    printf '%s\n' "$line" >> "$work/stdout"
    if [ "$line" = "Done computing matches" ]; then
      pairs=$((pairs + 1))
      [ $pairs -lt "$1" ] || return 0
    fi
  done
}
read_until_pair 16 < "$work/console" &
reader_pid=$!
shown=0
(cd "$work" && exec "$build/matchjudge" set > "$work/console" 2> "$work/stderr" < /dev/null) &
session_pid=$!
judge "${all_yes[@]:0:15}"
wait_for_pair
wait "$reader_pid" || fail "the reader of standard output failed"
reader_pid=
press n
results=$(results_folder)
tries=0
until [ "$(journal_events "$results")" -ge 16 ]; do
  kill -0 "$session_pid" 2>/dev/null || fail "matchjudge ended at the answer after its console went away"
  sleep 0.1
  tries=$((tries + 1))
  [ $tries -lt $patience ] || fail "the last answer never reached the journal"
done
press q
wait_exit 0
expect_file "$results/bridge.csv" "$(csv_file a b 1 1 1 1  1 1 1 1  1 1 1 1  1 1 1 0)
"
grep -q "^matchjudge: standard output cannot be written (Broken pipe); console lines are dropped from now on" \
  "$work/stderr" || fail "the closed console was not told when it happened: $(cat "$work/stderr")"
grep -q "^matchjudge: standard output lost [0-9]* bytes of console lines (it could not be written: Broken pipe)" \
  "$work/stderr" || fail "the end did not tell the console's loss: $(cat "$work/stderr")"
rm -rf "$work/results" "$work/console"
echo "ok: a reader of standard output that went away lost no answer"

# ---------------------------------------------------------------------------
# The results folder deleted while the session runs: the next answer is not
# taken, as on a failed write, and the end says the folder is gone instead
# of naming it as the place to resume from.
bridge_data_set
start_session set
judge y n
results=$(results_folder)
rm -rf "$work/results"
judge y
wait_for_error "is gone: its results folder was deleted or moved while the session ran" 1
press y t
[ "$(count_lines "Done computing matches")" -eq 3 ] || fail "a pair was shown after the folder was gone"
press q
wait_exit 1
grep -q "^matchjudge: the journal results/.*/session.journal is gone: its results folder was deleted or moved while the session ran; no answer is recorded there any more" \
  "$work/stderr" || fail "the end did not say the folder is gone: $(cat "$work/stderr")"
! grep -q "resume with" "$work/stderr" || fail "the end named a folder that is gone to resume from: $(cat "$work/stderr")"
[ ! -e "$work/results" ] || fail "the deleted results folder came back: $(find "$work/results")"
echo "ok: a deleted results folder stopped the answers and was told"

# The session ended otherwise once its folder is gone, before another answer
# could notice: closing the window and Ctrl+C say it is gone too.
for ending in close INT; do
  bridge_data_set
  start_session set
  judge y
  wait_for_pair
  rm -rf "$work/results"
  if [ $ending = close ]; then
    close_window
    wait_exit 1
  else
    kill_session INT
  fi
  grep -q "session.journal is gone: its results folder was deleted or moved while the session ran" "$work/stderr" ||
    fail "ending by $ending did not say the folder is gone: $(cat "$work/stderr")"
  ! grep -q "resume with" "$work/stderr" || fail "ending by $ending named a folder that is gone: $(cat "$work/stderr")"
done
echo "ok: a session ended after its folder went away does not offer to resume it"

# ---------------------------------------------------------------------------
# A photograph replaced between a session and its resume: the resume refuses
# it by name, before any pair is shown, and leaves the folder as it was.
bridge_data_set
start_session set
judge y n
results=$(results_folder)
tries=0
until [ "$(journal_events "$results")" -ge 2 ]; do
  sleep 0.1
  tries=$((tries + 1))
  [ $tries -lt $patience ] || fail "the answers never reached the journal"
done
kill_session TERM
cp "$work/set/bridge/a.png" "$work/set/bridge/b.png"
before=$(cat "$results/session.journal")
start_session --resume "$results" set
wait_exit 1
grep -q "^matchjudge: cannot resume .*: the photograph bridge/b.png has changed since the session began" \
  "$work/stderr" || fail "the changed photograph was not named: $(cat "$work/stderr")"
[ "$(count_lines "Done computing matches")" -eq 0 ] || fail "a pair was shown with a changed photograph"
[ "$(cat "$results/session.journal")" = "$before" ] || fail "the refused resume changed the journal"
echo "ok: a photograph changed before the resume was refused by name"

# ---------------------------------------------------------------------------
# A landmark named evidence: its answers go to evidence.csv, the session's
# evidence to session/evidence.csv, and the report reads both apart.
rm -rf "$work/set" "$work/results"
mkdir -p "$work/set/evidence"
cp "$fixtures/bridge/a.png" "$fixtures/bridge/b.png" "$work/set/evidence/"
start_session set
judge y n n y  y y y y  n n n n  y n y n
wait_for_line "Completed 4/4 (100%) comparisons for this system" 4
press q
wait_exit 0
results=$(results_folder)
expect_file "$results/evidence.csv" "$(csv_file a b 1 0 0 1  1 1 1 1  0 0 0 0  1 0 1 0)
"
[ "$(wc -l < "$results/session/evidence.csv")" -eq 17 ] ||
  fail "the session's evidence lacks rows: $(cat "$results/session/evidence.csv")"
"$build/matchjudge-report" "$results" > "$work/report.out" 2> "$work/report.err" ||
  fail "the report refused the folder: $(cat "$work/report.err")"
grep -q "^evidence,HARRIS,a,b,0" "$results/report/judgements.csv" ||
  fail "the report lacks the landmark evidence: $(head -5 "$results/report/judgements.csv")"
echo "ok: a landmark named like the session's evidence keeps a file of its own"
