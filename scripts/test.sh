#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite with CTest,
# the end-to-end tests in a real window under Xvfb included.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
cd "${BUILD_DIR:-$root/build}"
ctest --output-on-failure -j "$(nproc)"
