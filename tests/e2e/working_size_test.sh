#!/usr/bin/env bash
# Features computed on scaled copies of the photographs: the files of a
# session are the same with the next pairs computed ahead or not, and an
# interrupted session resumed by the command it printed computes at the same
# size, so that it ends with the files of one never interrupted.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

bridge_data_set
start_display

# The bridge photographs have 0.0192 megapixels: copies of 0.01 megapixels
# find other keypoints than the photographs themselves.
size=(--feature-megapixels 0.01)
answers=(y n n y  n y y n  y y n n  n n y y)

# keep NAME: the session's landmark file, evidence without its two timing
# columns (compute_ms, on_screen_ms) and console, as NAME.*.
keep() {
  local results
  results=$(results_folder)
  cp "$results/bridge.csv" "$work/$1.csv"
  cut -d, --complement -f 16,17 "$results/session/evidence.csv" > "$work/$1.evidence"
  cp "$work/stdout" "$work/$1.stdout"
  rm -rf "$work/results"
}

# whole NAME OPTIONS...: an uninterrupted session, kept as NAME.
whole() {
  local name=$1
  shift
  start_session "$@" --min-view-ms 0 set
  judge "${answers[@]}"
  wait_for_line "Completed 4/4 (100%) comparisons for this system" 4
  press q
  wait_exit 0
  keep "$name"
}

same() {  # same A B: the files kept as A and B are byte for byte the same
  local kind
  for kind in csv evidence stdout; do
    cmp -s "$work/$1.$kind" "$work/$2.$kind" ||
      fail "$1 and $2 differ in $kind: $(diff "$work/$1.$kind" "$work/$2.$kind" | head -n 20)"
  done
}

whole ahead "${size[@]}"
MATCHJUDGE_PREFETCH=0 whole reached "${size[@]}"
same ahead reached
echo "ok: the same files with prefetching on and off"

# Interrupted after 6 answers by Ctrl+C, resumed by the printed command.
start_session "${size[@]}" --min-view-ms 0 set
judge "${answers[@]:0:6}"
until [ "$(grep -c $'^judgement\t' "$(results_folder)/session.journal")" -ge 6 ]; do sleep 0.1; done
kill_session INT
command=$(sed -n 's/^matchjudge: interrupted; every answer given is in the journal; resume with: //p' "$work/stderr")
case "$command" in
  *" --feature-megapixels 0.01"*) ;;
  *) fail "the resume command does not carry the feature size: $command" ;;
esac
cp "$work/stdout" "$work/first.stdout"
shown=0
(cd "$work" && eval "exec $command" > "$work/stdout" 2> "$work/stderr" < /dev/null) &
session_pid=$!
judge "${answers[@]:6}"
wait_for_line "Completed 4/4 (100%) comparisons for this system" 3
press q
wait_exit 0
keep resumed
cmp -s "$work/ahead.csv" "$work/resumed.csv" || fail "the resumed landmark file differs"
cmp -s "$work/ahead.evidence" "$work/resumed.evidence" ||
  fail "the resumed evidence differs: $(diff "$work/ahead.evidence" "$work/resumed.evidence" | head -n 20)"
echo "ok: a resume computes features at the session's size"

# Without the option the same answers give other evidence: the size counts.
whole own
cmp -s "$work/ahead.evidence" "$work/own.evidence" && fail "features at the photographs' own size gave the same evidence"
echo "PASS working size"
