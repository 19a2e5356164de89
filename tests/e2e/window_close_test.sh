#!/usr/bin/env bash
# Closing the window in the middle of a system ends the session at once:
# exit status 0, one line on standard error, the finished blocks kept.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

bridge_data_set

start_display
start_session set
judge y n n y   # HARRIS is complete and written
judge y         # KLT's first answer is still in memory
wait_for_pair
close_window
wait_exit 0

grep -q "^matchjudge: the window was closed; every answer given is in the journal; resume with: /.*--resume /.*/results/.* /.*/set$" \
    "$work/stderr" || fail "no end-of-session line with the resume command on standard error"
expect_file "$(results_folder)/bridge.csv" "HARRIS,a,b
a,1,0,
b,0,1,
"
echo "PASS window close"
