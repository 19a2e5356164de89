#!/usr/bin/env bash
# How the window sizes itself on small and dense screens: a small pair is
# enlarged by a whole factor on a 3840x2160 screen and its text grows with
# the screen, and a strip one pixel wide still gets a window whose status
# line has room, inside the screen.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

# label_height NAME: the height of the name label in the screenshot's
# top-left corner, one line of text on its box of #202020.
label_height() {
  local box
  box=$(convert "$work/$1.png" -crop 300x120+0+0 +repage -fill white +opaque "#202020" -format %@ info:)
  box=${box#*x}
  echo "${box%%+*}"
}

# on_screen SIZE LANDMARK: a session on a screen of SIZE, judging the
# landmark's first pair; leaves the window's geometry in X, Y, WIDTH, HEIGHT
# and its screenshot as $work/LANDMARK_SIZE.png.
on_screen() {
  start_display "$1"
  start_session --min-view-ms 0 set
  wait_for_pair
  sleep 0.5
  import -window "$(window_id)" "$work/$2_$1.png"
  eval "$(xdotool getwindowgeometry --shell "$(window_id)")"
  close_window
  wait_exit 0
  kill "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=
}

# Two images of 380 x 254, side by side 760 x 254.
rm -rf "$work/set" "$work/results"
mkdir -p "$work/set/Tower"
for image in a b; do convert "$fixtures/bridge/$image.png" -resize '380x254!' "$work/set/Tower/$image.png"; done
on_screen 1366x768 Tower
text_small=$(label_height Tower_1366x768)
[ "$WIDTH" -eq 760 ] || fail "on 1366x768 the pair of 760 pixels is shown ${WIDTH} wide"
on_screen 3840x2160 Tower
text_dense=$(label_height Tower_3840x2160)
[ "$WIDTH" -eq 2280 ] || fail "on 3840x2160 the pair of 760 pixels is shown ${WIDTH} wide, not enlarged three times"
[ "$text_dense" -ge $((text_small * 18 / 10)) ] ||
  fail "a line of text takes $text_dense rows on 3840x2160 and $text_small on 1366x768"
echo "ok: a small pair enlarged, text scaled with the screen"

rm -rf "$work/set" "$work/results"
mkdir -p "$work/set/strip"
convert "$fixtures/bridge/a.png" -resize '1x10000!' "$work/set/strip/a.png"
on_screen 1366x768 strip
[ "$HEIGHT" -ge 240 ] && [ "$WIDTH" -ge 480 ] || fail "the strip's window is ${WIDTH}x${HEIGHT}"
[ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le 1366 ] && [ $((Y + HEIGHT)) -le 768 ] ||
  fail "the strip's window ${WIDTH}x${HEIGHT}+${X}+${Y} leaves the screen"
echo "PASS window screens"
