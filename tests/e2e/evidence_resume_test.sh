#!/usr/bin/env bash
# evidence.csv in a real session: one whole row per answered pair, an undo
# marking the row it takes back, the ground-truth columns filled from
# --ground-truth, and a session stopped by Ctrl+C and resumed as it says
# ending with no half row and no pair twice.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

bridge_data_set
mkdir -p "$work/truth/bridge"
printf '1 0 -4\n0 1 2\n0 0 1\n' > "$work/truth/bridge/H_a_b"

# check_rows FILE: every line whole (CR LF) with the 19 columns, the header first.
check_rows() {
  local file=$1
  [ "$(tail -c 2 "$file" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "$file does not end with CR LF"
  [ "$(grep -c $'\r$' "$file")" -eq "$(wc -l < "$file")" ] || fail "$file has a line without CR LF"
  awk -F, 'NF != 19 { exit 1 }' "$file" || fail "$file has a row without 19 cells: $(cat "$file")"
  head -n 1 "$file" | grep -q '^landmark,system,row_image,column_image,' || fail "$file has no header"
}

# pairs FILE: system, row, column, answer and taken_back of every row.
pairs() { tail -n +2 "$1" | tr -d '\r' | awk -F, '{ print $2, $3, $4, $18, $19 }'; }

start_display
start_session --ground-truth truth set
# HARRIS: (a,a) y; at (a,b) u takes it back; (a,a) n, (a,b) y, (b,a) n,
# (b,b) y. KLT: (a,a) y, then Ctrl+C.
judge y u n y n y y
results=$(results_folder)
tries=0
until [ "$(grep -c $'^judgement\t' "$results/session.journal")" -ge 6 ] &&
      [ "$(wc -l < "$results/session/evidence.csv")" -ge 7 ]; do
  sleep 0.1
  tries=$((tries + 1))
  [ $tries -lt $patience ] || fail "the answers never reached the journal and evidence.csv"
done
kill_session INT

check_rows "$results/session/evidence.csv"
[ "$(pairs "$results/session/evidence.csv")" = "HARRIS a a 1 1
HARRIS a a 0 0
HARRIS a b 1 0
HARRIS b a 0 0
HARRIS b b 1 0
KLT a a 1 0" ] || fail "rows before the interruption: $(pairs "$results/session/evidence.csv")"
# Self-pairs: every filtered match correct at 1 px, no corner error.
tail -n +2 "$results/session/evidence.csv" | tr -d '\r' | awk -F, '$3 == $4 && ($12 != $8 || ($10 != "" && $15 != "0.000")) { exit 1 }' ||
  fail "a self-pair's ground-truth cells are wrong: $(cat "$results/session/evidence.csv")"
tail -n +2 "$results/session/evidence.csv" | tr -d '\r' | awk -F, '$12 == "" || $14 == "" { exit 1 }' ||
  fail "ground-truth cells are empty: $(cat "$results/session/evidence.csv")"

# A write cut short by a crash leaves part of the last row.
truncate -s -9 "$results/session/evidence.csv"

command=$(sed -n 's/^matchjudge: interrupted; every answer given is in the journal; resume with: //p' "$work/stderr")
case $command in *"--ground-truth "*) ;; *) fail "the resume line drops --ground-truth: $command" ;; esac
shown=0
(cd "$work" && eval "exec $command" > "$work/stdout" 2> "$work/stderr" < /dev/null) &
session_pid=$!
# KLT: (a,b) n, (b,a) n, (b,b) y; SIFT y throughout; SURF n throughout.
judge n n y y y y y n n n n
wait_for_line "Completed 4/4 (100%) comparisons for this system" 3
press q
wait_exit 0
grep -q "evidence.csv lacks the evidence on 1 answer" "$work/stderr" ||
  fail "no warning about the row cut off: $(cat "$work/stderr")"

check_rows "$results/session/evidence.csv"
expected="HARRIS a a 1 1
HARRIS a a 0 0
HARRIS a b 1 0
HARRIS b a 0 0
HARRIS b b 1 0
KLT a b 0 0
KLT b a 0 0
KLT b b 1 0
SIFT a a 1 0
SIFT a b 1 0
SIFT b a 1 0
SIFT b b 1 0
SURF a a 0 0
SURF a b 0 0
SURF b a 0 0
SURF b b 0 0"
[ "$(pairs "$results/session/evidence.csv")" = "$expected" ] || fail "rows after the resume: $(pairs "$results/session/evidence.csv")"
tail -n +2 "$results/session/evidence.csv" | tr -d '\r' | awk -F, '$12 == "" { exit 1 }' ||
  fail "rows after the resume lack ground truth: $(cat "$results/session/evidence.csv")"
expect_file "$results/bridge.csv" "HARRIS,a,b
a,0,1,
b,0,1,
KLT,a,b
a,1,0,
b,0,1,
SIFT,a,b
a,1,1,
b,1,1,
SURF,a,b
a,0,0,
b,0,0,
"
echo "PASS evidence survives an interruption"
