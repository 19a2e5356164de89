#!/usr/bin/env bash
# A whole session in the real window: landmark bridge with images a and b
# under all four systems, judged with real key presses, including views, the
# grey level keys, an undo and an undo that has nothing to take back.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

bridge_data_set

start_display
start_session set

# HARRIS: (a,a) y, (a,b) n, (b,a) u (nothing to undo in a new row) then n, (b,b) y.
judge y n
wait_for_pair; press u n
judge y
# KLT: (a,a) y; at (a,b) darker, darker, lighter, then undo; (a,a) again n;
# (a,b) y; row b n n.
judge y
wait_for_pair
press comma; wait_for_line 250 1
press comma; wait_for_line 245 1
press period; wait_for_line 250 2
press u
judge n y n n
# SIFT: every view on the first pair, then y throughout.
wait_for_pair; press k f c m d y
judge y y y
# SURF: n throughout.
judge n n n n
# The last key press ends the program.
wait_for_line "Completed 4/4 (100%) comparisons for this system" 4
press q
wait_exit 0

results=$(results_folder)
expect_file "$results/bridge.csv" "HARRIS,a,b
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

# recorded LINE: the judgement line of y or n.
recorded() { [ "$1" = y ] && echo ">> Recording a match" || echo ">> Recording a mismatch"; }
visit() {  # visit ROW COLUMN: the lines that announce a pair
  echo "Computing matches for bridge[$1] and bridge[$2]"
  echo "Done computing matches"
}
progress() { echo "Completed $1/4 ($2%) comparisons for this system"; }
features() { echo "Calculating keypoints for bridge[$1]"; echo "Calculating descriptors for bridge[$1]"; }
# plain_system NAME A B C D: a system whose four pairs are answered at once.
plain_system() {
  echo "Feature System: $1"
  features a; visit a a; recorded "$2"; progress 1 25
  features b; visit a b; recorded "$3"; progress 2 50
  echo
  visit b a; recorded "$4"; progress 3 75
  visit b b; recorded "$5"; progress 4 100
  echo
}
{
  echo "Using data set folder: set"
  echo "Landmark : bridge"
  echo "==============================================="
  plain_system HARRIS y n n y
  echo "Feature System: KLT"
  features a; visit a a; recorded y; progress 1 25
  features b; visit a b; echo 250; echo 245; echo 250
  visit a a; recorded n; progress 1 25
  visit a b; recorded y; progress 2 50
  echo
  visit b a; recorded n; progress 3 75
  visit b b; recorded n; progress 4 100
  echo
  plain_system SIFT y y y y
  plain_system SURF n n n n
} > "$work/expected_stdout"
grep -v '^DEBUG: removing keypoint: ' "$work/stdout" > "$work/stdout_lines" || true
cmp -s "$work/expected_stdout" "$work/stdout_lines" ||
  fail "console differs: $(diff "$work/expected_stdout" "$work/stdout_lines" | head -n 30)"
echo "PASS window session"
