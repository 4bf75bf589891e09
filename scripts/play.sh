#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game. Arguments go to the game (see README).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
exec "${BUILD_DIR:-$root/build}/curbside" "$@"
