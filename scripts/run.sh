#!/usr/bin/env bash
# Installs what is missing, builds, and runs matchjudge on DATASET
# (the bundled sample data set, with its ground truth, when no argument is
# given).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
if [ $# -eq 0 ]; then
  set -- --ground-truth "$root/samples/ground-truth" "$root/samples/landmarks"
fi
exec "${BUILD_DIR:-$root/build}/matchjudge" "$@"
