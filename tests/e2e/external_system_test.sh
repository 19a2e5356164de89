#!/usr/bin/env bash
# An outside system judged in the real window after a built-in one: SIFT's
# features exported to an HDF5 file come back as the system mysift; the
# session is killed inside mysift's block and resumed, and the landmark file
# holds one block per judged system, in order.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

start_display
bridge_data_set
"$build/matchjudge-features" SIFT "$work/set" --h5 "$work/sift.h5" > "$work/features.out" 2> "$work/features.err" ||
  fail "matchjudge-features: $(cat "$work/features.err")"

start_session --systems SIFT --features "mysift=$work/sift.h5" set
judge y n n y  y y
grep -q -x "Outside system mysift: .* from $work/sift.h5, 128-float descriptors matched by FLANN kd-tree" "$work/stdout" ||
  fail "no line describes the outside system"
grep -q -x "Reading features for bridge\[a\] from mysift" "$work/stdout" || fail "no line says mysift's features are read"
results=$(results_folder)
until [ "$(grep -c $'^judgement\t' "$results/session.journal")" -ge 6 ]; do sleep 0.1; done
kill_session KILL

[ "$(head -n 2 "$results/session.journal")" = $'matchjudge journal 3\nsystems\tSIFT\tmysift' ] ||
  fail "the journal does not name its systems: $(head -n 2 "$results/session.journal")"
grep -q $'^judgement\tbridge\tmysift\tbridge/a.png\tbridge/b.png\t1$' "$results/session.journal" ||
  fail "the journal lacks mysift's answers"

# Without the outside system's file the journal's session cannot go on.
cp -r "$results" "$work/before"
start_session --resume "$results" set
wait_exit 1
grep -q "judges the outside system mysift: give --features mysift=FILE" "$work/stderr" ||
  fail "the missing --features was not named: $(cat "$work/stderr")"
diff -r "$work/before" "$results" > /dev/null || fail "a refused resume changed the results folder"

start_session --resume "$results" --features "mysift=$work/sift.h5" set
judge n n
wait_for_line "Completed 4/4 (100%) comparisons for this system" 1
press q
wait_exit 0
expect_file "$results/bridge.csv" "SIFT,a,b
a,1,0,
b,0,1,
mysift,a,b
a,1,1,
b,0,0,
"

# Interrupted by Ctrl+C, a session of the outside system alone says how to
# resume it, its features file included; that very command finishes it.
rm -rf "$work/results"
start_session --systems none --features "mysift=$work/sift.h5" set
judge y
results=$(results_folder)
until [ "$(grep -c $'^judgement\t' "$results/session.journal")" -ge 1 ]; do sleep 0.1; done
kill_session INT
command=$(sed -n 's/^matchjudge: interrupted; every answer given is in the journal; resume with: //p' "$work/stderr")
[[ "$command" == *"--features "*"mysift=$work/sift.h5"* ]] || fail "the resume line lacks the features file: $command"
shown=0
(cd "$work" && eval "exec $command" > "$work/stdout" 2> "$work/stderr" < /dev/null) &
session_pid=$!
judge y n n
wait_for_line "Completed 4/4 (100%) comparisons for this system" 1
press q
wait_exit 0
expect_file "$results/bridge.csv" "mysift,a,b
a,1,1,
b,0,0,
"
echo "PASS outside system killed and resumed"
