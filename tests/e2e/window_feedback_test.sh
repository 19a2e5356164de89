#!/usr/bin/env bash
# What the window says after each key, read off the screen by OCR on a
# 1366x768 screen: the last action leads the status line with the evidence
# on, each half names its image, 'u' takes back an answer even while the
# next pair is still within its minimum view, and the zoom keys zoom the
# picture and every new pair opens whole again.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

journal_undos() { grep -c -E $'^undo\t' "$(results_folder)/session.journal" || true; }
start_display 1366x768

bridge_data_set
start_session --min-view-ms 0 set
wait_for_pair
expect_text label_text names_left "row: a" 0
eval "$(xdotool getwindowgeometry --shell "$(window_id)")"
expect_text label_text names_right "column: a" $((WIDTH / 2))

press e y
wait_for_pair
expect_text status_text recorded "recorded match for a -> a"
expect_text status_text evidence "evidence: H inliers"
expect_text label_text names_next "column: b" $((WIDTH / 2))
press u
wait_for_pair
expect_text status_text undone "undone: a -> a"
[ "$(journal_undos)" -eq 1 ] || fail "the journal holds $(journal_undos) undo lines"
# The first pair of a row has nothing to take back, and says so.
press u
expect_text status_text nothing "nothing to undo"
echo "ok: the last action leads the status line, the names are on the picture"

# Zoomed in, the picture changes and the status line says so; the next
# pair opens whole, in a window of the size it had.
import -window "$(window_id)" "$work/before_zoom.png"
eval "$(xdotool getwindowgeometry --shell "$(window_id)")"
whole_width=$WIDTH
whole_height=$HEIGHT
press plus plus Left
expect_text status_text zoomed "zoom x4"
[ "$(compare -metric AE "$work/before_zoom.png" "$work/zoomed.png" null: 2>&1 || true)" != 0 ] ||
  fail "zooming in changed nothing"
press 0
expect_text status_text whole_again "keypoints 375 x 375 | h: help"
press plus y
wait_for_pair
seen=$(status_text next_pair)
[[ "$seen" != *zoom* ]] || fail "the next pair is still zoomed: $seen"
eval "$(xdotool getwindowgeometry --shell "$(window_id)")"
[ "$WIDTH" -eq "$whole_width" ] && [ "$HEIGHT" -eq "$whole_height" ] ||
  fail "the next pair's window is ${WIDTH}x${HEIGHT}, the first's ${whole_width}x${whole_height}"
close_window
wait_exit 0
echo "ok: zoom keys, and every pair opens whole"

# A minimum view of 20 s: 'u' pressed while (a, b) is within it takes back
# the answer to (a, a) at once; the 'y' after it judges nothing.
bridge_data_set
start_session --min-view-ms 20000 set
wait_for_pair
press y
wait_for_line "Computing matches for bridge[a] and bridge[b]" 1
sleep 1
press u y
wait_for_line "Computing matches for bridge[a] and bridge[a]" 2
expect_text status_text undone_early "undone: a -> a"
[ "$(journal_undos)" -eq 1 ] || fail "the journal holds $(journal_undos) undo lines"
[ "$(count_lines ">> Recording a match")" -eq 1 ] || fail "a key within the minimum view recorded an answer"
close_window
wait_exit 0
echo "PASS window feedback"
