# Helpers of the end-to-end tests: a virtual display, the program in it, and
# real key presses sent to its window. Source it, then call start_display.

build=${1:?usage: $0 BUILD_DIR}
build=$(cd "$build" && pwd)
fixtures=$(cd "$(dirname "${BASH_SOURCE[0]}")/../fixtures" && pwd)
work=$(mktemp -d)
xvfb_pid=
session_pid=
# How long any single wait may take before the test fails, in tenths of a second.
patience=600

cleanup() {
  [ -n "$session_pid" ] && kill "$session_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [ -f "$work/stdout" ]; then
    echo "--- stdout (last 40 lines)" >&2
    tail -n 40 "$work/stdout" >&2
  fi
  if [ -f "$work/stderr" ]; then
    echo "--- stderr" >&2
    cat "$work/stderr" >&2
  fi
  exit 1
}

# bridge_data_set: the data set folder set/ with landmark bridge (a and b).
bridge_data_set() {
  rm -rf "$work/set" "$work/results"
  mkdir -p "$work/set/bridge"
  cp "$fixtures/bridge/a.png" "$fixtures/bridge/b.png" "$work/set/bridge/"
}

# start_display [WIDTHxHEIGHT]: a virtual screen, 1600x1200 unless given.
start_display() {
  exec 3> "$work/display"
  Xvfb -displayfd 3 -screen 0 "${1:-1600x1200}x24" -nolisten tcp > "$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  local tries=0
  until [ -s "$work/display" ]; do
    sleep 0.1
    tries=$((tries + 1))
    [ $tries -lt $patience ] || fail "Xvfb did not start"
  done
  export DISPLAY=:$(head -n 1 "$work/display")
}

# start_session ARGS...: runs matchjudge in $work with its output in files.
start_session() {
  shown=0
  (cd "$work" && exec "$build/matchjudge" "$@" > "$work/stdout" 2> "$work/stderr" < /dev/null) &
  session_pid=$!
}

count_lines() {  # count_lines TEXT: lines of stdout that are exactly TEXT
  grep -c -x -F -- "$1" "$work/stdout" 2>/dev/null || true
}

# wait_for_line TEXT N: until stdout holds TEXT as a whole line N times.
wait_for_line() {
  local tries=0
  until [ "$(count_lines "$1")" -ge "$2" ]; do
    kill -0 "$session_pid" 2>/dev/null || fail "matchjudge ended while waiting for '$1' x$2"
    sleep 0.1
    tries=$((tries + 1))
    [ $tries -lt $patience ] || fail "timed out waiting for '$1' x$2"
  done
}

shown=0
# wait_for_pair: until the next pair is on screen and keys count.
wait_for_pair() {
  shown=$((shown + 1))
  wait_for_line "Done computing matches" $shown
  if [ $shown -eq 1 ]; then
    local window
    window=$(timeout 30 xdotool search --sync --name '^Correspond' | head -n 1) || fail "no window Correspond"
    xdotool windowfocus --sync "$window"
  fi
}

# press KEY...: real key presses (XTEST) into the focused window. The
# window keeps only the last of the keys that arrive while the program is
# busy, so keys are spaced.
press() {
  local key
  for key in "$@"; do
    xdotool key "$key"
    sleep 0.3
  done
}

# judge KEY...: for each key, wait for the next pair and press it.
judge() {
  local key
  for key in "$@"; do
    wait_for_pair
    press "$key"
  done
}

close_window() {
  "$build/e2e-close-window" Correspond || fail "could not close the window"
}

# kill_session SIGNAL: sends SIGNAL and reaps the program.
kill_session() {
  kill -s "$1" "$session_pid"
  wait "$session_pid" 2>/dev/null || true
  session_pid=
}

# wait_exit STATUS: until matchjudge ends, then check its exit status.
wait_exit() {
  local tries=0
  while kill -0 "$session_pid" 2>/dev/null; do
    sleep 0.1
    tries=$((tries + 1))
    [ $tries -lt $patience ] || fail "matchjudge did not end"
  done
  local status=0
  wait "$session_pid" || status=$?
  session_pid=
  [ "$status" -eq "$1" ] || fail "exit status $status, expected $1"
}

# expect_file FILE TEXT: FILE holds exactly TEXT.
expect_file() {
  [ -f "$1" ] || fail "missing $1"
  local expected="$work/expected"
  printf '%s' "$2" > "$expected"
  cmp -s "$1" "$expected" || fail "$1 differs: $(diff "$expected" "$1" | head -n 20)"
}

results_folder() {  # the one time-stamped folder of this test's run
  local folders=("$work"/results/*/)
  [ ${#folders[@]} -eq 1 ] && [ -d "${folders[0]}" ] || fail "expected one results folder, found ${folders[*]}"
  echo "${folders[0]%/}"
}

# csv_file A B ANSWERS...: the landmark file of the images A and B with the
# 16 answers (1 or 0) in session order, without its last line end.
csv_file() {
  local a=$1 b=$2 system
  shift 2
  for system in HARRIS KLT SIFT SURF; do
    printf '%s\n%s\n%s\n' "$system,$a,$b" "$a,$1,$2," "$b,$3,$4,"
    shift 4
  done
}

journal_events() {  # the answers and undos the journal of folder $1 holds
  grep -c -E $'^(judgement|undo)\t' "$1/session.journal" || true
}

# wait_for_error TEXT N: until standard error holds TEXT in N lines.
wait_for_error() {
  local tries=0
  until [ "$(grep -c -F -- "$1" "$work/stderr" || true)" -ge "$2" ]; do
    kill -0 "$session_pid" 2>/dev/null || fail "matchjudge ended while waiting for '$1' x$2 on standard error"
    sleep 0.1
    tries=$((tries + 1))
    [ $tries -lt $patience ] || fail "timed out waiting for '$1' x$2 on standard error"
  done
}

window_id() { xdotool search --name '^Correspond' | head -n 1; }
title() { xdotool getwindowname "$(window_id)"; }

# OCR of a part of the window, on one line; the screenshot stays as
# $work/NAME.png. Three times as large reads far better than the window's
# own text size.
# status_text NAME: the status line, dark on light below the picture.
status_text() {
  sleep 0.5
  import -window "$(window_id)" "$work/$1.png"
  status_in "$1"
}
# status_in NAME: the status line in the screenshot $work/NAME.png.
status_in() {
  convert "$work/$1.png" -gravity South -crop 0x90+0+0 +repage -colorspace Gray -resize 300% "$work/$1.ocr.png"
  tesseract "$work/$1.ocr.png" - 2>/dev/null | tr '\n' ' '
}
# label_text NAME X: the label in the top-left corner of the picture's half
# that starts at column X, light on its dark box (#202020), which is found
# first so that the photograph around it cannot confuse the reading.
label_text() {
  sleep 0.5
  import -window "$(window_id)" "$work/$1.png"
  local corner box
  corner=(-crop "300x40+$2+0" +repage)
  box=$(convert "$work/$1.png" "${corner[@]}" -fill white +opaque "#202020" -format %@ info:)
  convert "$work/$1.png" "${corner[@]}" -crop "$box" +repage -colorspace Gray -negate -resize 300% "$work/$1.ocr.png"
  tesseract "$work/$1.ocr.png" - --psm 7 2>/dev/null | tr '\n' ' '
}

# reads TEXT EXPECTED: whether OCR's reading TEXT holds EXPECTED. Spaces do
# not count: OCR drops or adds some between characters ("a-> a", "a xb")
# from one screenshot to the next.
reads() {
  local text=${1//[[:space:]]/} expected=${2//[[:space:]]/}
  [[ "$text" == *"$expected"* ]]
}

# expect_text READER NAME TEXT [ARG]: the window shows TEXT as READER
# (status_text or label_text) reads it, retried while a loaded machine may
# not have repainted it yet.
expect_text() {
  local tries=0 seen
  until seen=$("$1" "$2" ${4:+"$4"}) && reads "$seen" "$3"; do
    tries=$((tries + 1))
    [ $tries -lt 10 ] || fail "the window does not show '$3'; it reads: $seen"
  done
}
