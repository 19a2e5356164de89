#!/usr/bin/env bash
# SURF as contrast falls, beside the reference SURF's figures.
#
#   bench/surf_contrast.sh BUILD_DIR DATA FEATQ_DIR [WORKDIR]
#
# DATA is a folder holding leuvenA.jpg, aero1.jpg and box_in_scene.png
# (searched by name, at any depth); FEATQ_DIR the feature quality harness
# (its compare.sh and featq). The script makes grey copies of the three
# photographs whose intensities are compressed around mid-grey with
# ImageMagick, `convert IMG -colorspace Gray +level LOW%,HIGH%`, at 100, 60,
# 30 and 15% contrast (0-100, 20-80, 35-65, 42-58), and prints
#  1. the keypoint counts of matchjudge-features SURF on each copy, beside
#     the reference's on the same copies;
#  2. the harness's table of the eight synthetic transforms of aero1.jpg at
#     30% contrast;
#  3. the harness's table of the full-contrast photographs and the graffiti
#     pair (with DATA as the harness's data folder when it holds them).
# The copies and the harness's synthetic images stay in WORKDIR (default
# /tmp/matchjudge-surf-contrast) and are reused by later runs.
set -euo pipefail

if [[ $# -lt 3 || $# -gt 4 ]]; then
  sed -n '2,20s/^# \{0,1\}//p' "${BASH_SOURCE[0]}" >&2
  exit 2
fi
features=$(cd "$1" && pwd)/matchjudge-features
data=$(cd "$2" && pwd)
featq=$(cd "$3" && pwd)
work=${4:-/tmp/matchjudge-surf-contrast}
[[ -x $features ]] || { echo "no matchjudge-features in $1" >&2; exit 1; }
[[ -x $featq/compare.sh ]] || { echo "no compare.sh in $3" >&2; exit 1; }
command -v convert >/dev/null || { echo "ImageMagick's convert is needed" >&2; exit 1; }
mkdir -p "$work"

photographs=(leuvenA.jpg aero1.jpg box_in_scene.png)
contrasts=(100 60 30 15)
declare -A levels=([100]="0%,100%" [60]="20%,80%" [30]="35%,65%" [15]="42%,58%")
# The reference SURF's keypoints on the same copies, in the order above.
declare -A reference=(
  [leuvenA.jpg]="2645 1400 417 109"
  [aero1.jpg]="2568 1962 874 133"
  [box_in_scene.png]="1448 996 520 211")

find_photograph() {
  local path
  path=$(find "$data" -name "$1" -type f -print -quit)
  [[ -n $path ]] || { echo "no $1 under $data" >&2; exit 1; }
  echo "$path"
}

copy_of() {  # photograph contrast -> path of the grey copy
  local stem=${1%.*}
  echo "$work/${stem}_c$2.png"
}

for photograph in "${photographs[@]}"; do
  source=$(find_photograph "$photograph")
  for c in "${contrasts[@]}"; do
    copy=$(copy_of "$photograph" "$c")
    [[ -s $copy && $copy -nt $source ]] || convert "$source" -colorspace Gray +level "${levels[$c]}" "$copy"
  done
done

echo "Keypoints, ours / reference"
printf '%-18s' image
for c in "${contrasts[@]}"; do printf '%16s' "$c%"; done
echo
for photograph in "${photographs[@]}"; do
  read -r -a theirs <<<"${reference[$photograph]}"
  printf '%-18s' "$photograph"
  for i in "${!contrasts[@]}"; do
    out=$(mktemp "$work/features.XXXXXX.yml")
    ours=$("$features" SURF "$(copy_of "$photograph" "${contrasts[$i]}")" "$out" 2>&1 | awk '$1 == "kp" {print $2}')
    rm -f "$out"
    printf '%16s' "$ours / ${theirs[$i]}"
  done
  echo
done

echo
echo "aero1.jpg at 30% contrast, synthetic transforms"
IMAGES=$(copy_of aero1.jpg 30) DATA=$data "$featq/compare.sh" "$features SURF {img} {out}" "$work/featq"

if [[ -f $data/landmarks/graffiti/graf1.png && -f $data/ground-truth/graffiti_graf1_to_graf3.xml ]]; then
  echo
  echo "Full contrast"
  DATA=$data "$featq/compare.sh" "$features SURF {img} {out}" "$work/featq"
fi
