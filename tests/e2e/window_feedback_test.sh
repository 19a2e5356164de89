#!/usr/bin/env bash
# What the window says after each key, read off the screen by OCR on a
# 1366x768 screen: the last action leads the status line with the evidence
# on, each half names its image, 'u' takes back an answer even while the
# next pair is still within its minimum view, the zoom keys zoom the
# picture and every new pair opens whole again, and from an answer until
# the next pair is shown the window says what it computes.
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
press plus plus
expect_text status_text zoomed "zoom x4"
[ "$(compare -metric AE "$work/before_zoom.png" "$work/zoomed.png" null: 2>&1 || true)" != 0 ] ||
  fail "zooming in changed nothing"
press Left
expect_text status_text panned "zoom x4"
[ "$(compare -metric AE "$work/zoomed.png" "$work/panned.png" null: 2>&1 || true)" != 0 ] ||
  fail "the arrow key moved nothing"
press 0
tries=0
until seen=$(status_text whole_again) && reads "$seen" "h: help" && [[ "$seen" != *zoom* ]]; do
  tries=$((tries + 1))
  [ $tries -lt 10 ] || fail "after 0 the window still reads: $seen"
done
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
echo "ok: u within the minimum view"

# Two photographs of 16 megapixels of noise, computed only when reached:
# after the answer to (a, a) the window acknowledges it and names the pair
# it computes, in the title and the status line, until (a, b) is shown.
rm -rf "$work/set" "$work/results"
mkdir -p "$work/set/noise"
for image in a b; do convert -size 4000x4000 xc:gray +noise Random -colorspace Gray "$work/set/noise/$image.png"; done
MATCHJUDGE_PREFETCH=0 start_session --min-view-ms 0 set
wait_for_pair
first_title=$(title)
press y
now=$first_title
until [ "$now" != "$first_title" ]; do now=$(title); done
[ "$now" = "Correspond: computing HARRIS a x b ..." ] || fail "after the answer the title is '$now'"
# Screenshots while the title still says so, read afterwards (reading one
# takes longer than a loaded machine may stay busy); one taken before the
# window has repainted reads otherwise, so any of them may show it.
shots=0
while [ "$(title)" = "$now" ]; do
  import -window "$(window_id)" "$work/busy$shots.png"
  shots=$((shots + 1))
done
busy=
for ((shot = 0; shot < shots; shot++)); do
  busy=$(status_in "busy$shot")
  reads "$busy" "recorded match for a -> a" && reads "$busy" "computing" && reads "$busy" "HARRIS" && break
done
reads "$busy" "recorded match for a -> a" && reads "$busy" "computing" && reads "$busy" "HARRIS" ||
  fail "none of $shots screenshots of the busy window reads so; the last reads: $busy"
wait_for_pair
[ "$(title)" = "Correspond: noise 1/1, HARRIS 1/4, a x b, pair 2/4, 6% of the session" ] ||
  fail "the next pair's title is '$(title)'"
close_window
wait_exit 0
echo "PASS window feedback"
