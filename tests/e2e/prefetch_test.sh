#!/usr/bin/env bash
# The same session in the real window with the next pairs computed ahead
# and with every pair computed only when it is reached: the console, every
# DEBUG line included, and the results file are byte for byte the same.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

bridge_data_set
start_display

# run_session NAME: the session with MATCHJUDGE_PREFETCH as set, its console
# kept as NAME.stdout and its results file as NAME.csv.
run_session() {
  start_session set
  judge y n n y  # HARRIS
  wait_for_pair; press m k y  # KLT (a,a), with the 'm' view
  wait_for_pair; press u  # (a,b): back to (a,a)
  judge n y n n
  judge y y y y  # SIFT
  wait_for_pair; press m c m y  # SURF
  judge n n n
  wait_for_line "Completed 4/4 (100%) comparisons for this system" 4
  press q
  wait_exit 0
  cp "$work/stdout" "$work/$1.stdout"
  cp "$(results_folder)/bridge.csv" "$work/$1.csv"
  rm -rf "$work/results"
}

MATCHJUDGE_PREFETCH=0 run_session reached
run_session ahead

cmp -s "$work/reached.stdout" "$work/ahead.stdout" ||
  fail "console differs: $(diff "$work/reached.stdout" "$work/ahead.stdout" | head -n 30)"
cmp -s "$work/reached.csv" "$work/ahead.csv" || fail "results differ: $(diff "$work/reached.csv" "$work/ahead.csv")"
grep -q -x "Calculating keypoints for bridge\[b\]" "$work/ahead.stdout" || fail "no feature lines"
echo "PASS prefetch"
