#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Arguments go to cmake's configure step.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
BUILD_DIR=$build "$root/scripts/build.sh" "$@"
cd "$build"
# CURBSIDE_CTEST_ARGS passes more ctest arguments, e.g. "-LE display" to leave out the screenshot runs.
# shellcheck disable=SC2086
ctest --output-on-failure -j"$(nproc)" --timeout 600 ${CURBSIDE_CTEST_ARGS:-}
