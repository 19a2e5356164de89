#!/usr/bin/env bash
# What the window tells and what it lets count, with real key presses: the
# title names the pair and its place, a held key or a quick second tap
# answers once, the colour mode and the black-or-white key change the
# picture, the end of the session is said in the window, a pair larger than
# the screen is shown whole, and SIGTERM ends a session with a resume line
# that works from any folder.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

screen_width=1600
screen_height=1200

expect_title() {  # expect_title TEXT: the window's title is TEXT
  local now
  now=$(title)
  [ "$now" = "$1" ] || fail "title '$now', expected '$1'"
}
# shot NAME: a screenshot of the window, once it has repainted.
shot() {
  sleep 0.5
  import -window "$(window_id)" "$work/$1.png"
}
differing_pixels() { compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 || true; }
# shot_changed NAME BEFORE: a screenshot that differs from BEFORE's, should
# the window take long to repaint; the last one taken when none does.
shot_changed() {
  local tries=0
  while shot "$1" && [ "$(differing_pixels "$2" "$1")" = 0 ] && [ $tries -lt 10 ]; do tries=$((tries + 1)); done
}
# pixels_of NAME HEX: how many pixels of the screenshot have exactly that colour.
pixels_of() {
  convert "$work/$1.png" -format %c histogram:info:- | awk -v hex="#$2" 'toupper($3) == hex {n += $1} END {print n + 0}'
}
journal_answers() { grep -c -E $'^judgement\t' "$(results_folder)/session.journal" || true; }
start_display

# One image, four pairs; no minimum view time, so that only the dropping of
# auto-repeated keys can keep a held key from answering the pairs after.
rm -rf "$work/set" "$work/results"
mkdir -p "$work/set/solo"
cp "$fixtures/bridge/a.png" "$work/set/solo/"
start_session --min-view-ms 0 set
wait_for_pair
expect_title "Correspond: solo 1/1, HARRIS 1/4, a x a, pair 1/1, 0% of the session"
xdotool keydown n
sleep 1.5
xdotool keyup n
wait_for_pair
sleep 1
[ "$(count_lines ">> Recording a mismatch")" -eq 1 ] || fail "a held key recorded $(count_lines ">> Recording a mismatch") answers"
[ "$(journal_answers)" -eq 1 ] || fail "a held key put $(journal_answers) answers in the journal"
expect_file "$(results_folder)/solo.csv" "HARRIS,a
a,0,
"
expect_title "Correspond: solo 1/1, KLT 2/4, a x a, pair 1/1, 25% of the session"

# The colour mode draws every match of 'f' in blue (passing) or orange
# (rejected); of an image with itself every match passes.
shot white_filtered
press o f
shot_changed colour_all white_filtered
[ "$(differing_pixels white_filtered colour_all)" -gt 0 ] || fail "the colour mode changed nothing"
[ "$(pixels_of colour_all 0072B2)" -gt 50 ] || fail "no blue matches in the colour mode"
[ "$(pixels_of white_filtered 0072B2)" -eq 0 ] || fail "blue marks outside the colour mode"
press o d b
wait_for_line 0 1
shot_changed black_filtered white_filtered
[ "$(differing_pixels white_filtered black_filtered)" -gt 0 ] || fail "black marks look like white ones"
press y
judge y y
wait_for_line "Completed 1/1 (100%) comparisons for this system" 4
sleep 0.5
case "$(title)" in
  "Correspond: the session is finished") ;;
  *) fail "after the last pair the title is '$(title)'" ;;
esac
press q
wait_exit 0
expect_file "$(results_folder)/solo.csv" "HARRIS,a
a,0,
KLT,a
a,1,
SIFT,a
a,1,
SURF,a
a,1,
"
echo "ok: title, held key, colour mode, black or white, the end"

# Two taps 40 ms apart at (b, a): the second comes before the next pair,
# quick to compute with the features of both images at hand, was on screen
# for the minimum time, and is dropped.
bridge_data_set
start_session set
judge y n
wait_for_pair
expect_title "Correspond: bridge 1/1, HARRIS 1/4, b x a, pair 3/4, 12% of the session"
xdotool key --delay 40 n n
wait_for_pair
sleep 1
[ "$(journal_answers)" -eq 3 ] || fail "two quick taps put $(($(journal_answers) - 2)) answers in the journal"
[ "$(count_lines ">> Recording a mismatch")" -eq 2 ] || fail "two quick taps recorded $(($(count_lines ">> Recording a mismatch") - 1)) answers"
expect_title "Correspond: bridge 1/1, HARRIS 1/4, b x b, pair 4/4, 18% of the session"
close_window
wait_exit 0
echo "ok: two quick taps"

# A pair of 2564 x 1110 pixels on a screen of 1600 x 1200.
rm -rf "$work/set" "$work/results"
mkdir -p "$work/set/wide"
for image in a b; do convert "$fixtures/bridge/$image.png" -resize '1282x1110!' "$work/set/wide/$image.png"; done
start_session set
wait_for_pair
eval "$(xdotool getwindowgeometry --shell "$(window_id)")"
[ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le $screen_width ] && [ $((Y + HEIGHT)) -le $screen_height ] ||
  fail "the window ${WIDTH}x${HEIGHT}+${X}+${Y} leaves the screen"
[ "$WIDTH" -ge $((screen_width * 9 / 10)) ] || fail "the window ${WIDTH}x${HEIGHT} does not use the screen's width"
kill -s TERM "$session_pid"
status=0
wait "$session_pid" || status=$?
session_pid=
[ "$status" -eq 143 ] || fail "SIGTERM ended with status $status"
grep -q -x "matchjudge: interrupted; every answer given is in the journal; resume with: $build/matchjudge --resume $(results_folder)/ $work/set" \
    "$work/stderr" || fail "no resume line with absolute paths: $(cat "$work/stderr")"
echo "PASS window guidance"
