#!/usr/bin/env bash
# Installs what building, running and testing matchjudge needs on Debian 12,
# skipping what is already installed. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libgtest-dev libbenchmark-dev
  libopencv-core-dev libopencv-imgproc-dev libopencv-imgcodecs-dev
  libopencv-highgui-dev libopencv-features2d-dev libopencv-flann-dev
  libopencv-calib3d-dev
  # features and matches of outside pipelines come in HDF5 files
  libhdf5-dev
  # matchjudge-report draws its figure with Cairo; its tests read the PDF,
  # and run the README's pandas example on its tables
  libcairo2-dev poppler-utils python3-pandas
  # the window asks Qt itself what OpenCV's highgui does not tell
  qtbase5-dev
  # the end-to-end tests drive the real window on a virtual display
  xvfb xauth xdotool libx11-dev fonts-dejavu-core
  # screenshots of the window, to compare what it shows and read its text
  imagemagick tesseract-ocr
  # feature files named .gz are compressed; a test makes a decompression bomb
  zlib1g-dev
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#packages[@]} packages are installed"
  exit 0
fi

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "setup: installing ${missing[*]}"
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q "${missing[@]}"
