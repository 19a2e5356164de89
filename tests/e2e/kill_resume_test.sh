#!/usr/bin/env bash
# No answer is lost: a session killed at any point and resumed with the rest
# of the answers ends with the files of a session that was never interrupted.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

start_display

# One key per pair shown; the u at KLT (a, b) takes back (a, a), shown again.
answers=(y n n y  y u n y n n  y y y y  n n n n  y n y n)
expected_bridge="HARRIS,a,b
a,1,0,
b,0,1,
KLT,a,b
a,0,1,
b,0,0,
SIFT,a,b
a,1,1,
b,1,1,
SURF,a,b
a,0,0,
b,0,0,
"
expected_solo="HARRIS,a
a,1,
KLT,a
a,0,
SIFT,a
a,1,
SURF,a
a,0,
"

fresh_data_set() {
  bridge_data_set
  mkdir -p "$work/set/solo"
  cp "$fixtures/bridge/a.png" "$work/set/solo/"
}

# wait_for_journal FOLDER N: until the journal holds N answers and undos.
wait_for_journal() {
  local tries=0
  until [ "$(journal_events "$1")" -ge "$2" ]; do
    sleep 0.1
    tries=$((tries + 1))
    [ $tries -lt $patience ] || fail "the journal never held $2 events"
  done
}

expect_results() {
  expect_file "$1/bridge.csv" "$expected_bridge"
  expect_file "$1/solo.csv" "$expected_solo"
}

# interrupt_after K SIGNAL WHERE: answers K keys, kills the program with
# SIGNAL, resumes and answers the rest.
interrupt_after() {
  local keys=$1 signal=$2 where=$3
  fresh_data_set
  start_session set
  judge "${answers[@]:0:$keys}"
  local results
  results=$(results_folder)
  wait_for_journal "$results" "$keys"
  kill_session "$signal"

  if [ "$signal" = INT ]; then
    # Ctrl+C says how to go on; run exactly that.
    local command
    command=$(sed -n 's/^matchjudge: interrupted; every answer given is in the journal; resume with: //p' "$work/stderr")
    [ -n "$command" ] || fail "$where: no resume command on standard error"
    shown=0
    (cd "$work" && eval "exec $command" > "$work/stdout" 2> "$work/stderr" < /dev/null) &
    session_pid=$!
  else
    start_session --resume "$results" set
  fi
  judge "${answers[@]:$keys}"
  wait_for_line "Completed 1/1 (100%) comparisons for this system" 4
  press q
  wait_exit 0
  grep -q "resuming" "$work/stderr" || fail "$where: no line on standard error says what was resumed"
  expect_results "$results"
  echo "ok: interrupted $where"
}

interrupt_after 5 KILL "inside a row"
interrupt_after 6 KILL "right after an undo"
interrupt_after 4 KILL "between systems"
interrupt_after 18 KILL "between landmarks"
interrupt_after 3 INT "by Ctrl+C"

# A data set that changed since the journal was written is refused, and the
# results folder is left as it was.
fresh_data_set
start_session set
judge y n
results=$(results_folder)
wait_for_journal "$results" 2
kill_session KILL
cp "$fixtures/bridge/b.png" "$work/set/bridge/c.png"
cp -r "$results" "$work/before"
start_session --resume "$results" set
wait_exit 1
grep -q 'image 3: the data set has "bridge/c.png", the journal no image' "$work/stderr" ||
  fail "the changed data set was not named: $(cat "$work/stderr")"
diff -r "$work/before" "$results" > /dev/null || fail "a refused resume changed the results folder"
echo "PASS kill and resume"
