#!/usr/bin/env bash
# Installs the Debian packages Curbside builds and tests with, skipping those already present.
# As root it runs apt-get; otherwise it prints the exact command to run and exits non-zero.
set -euo pipefail
packages=(
  build-essential cmake pkg-config lld
  libsdl2-dev libepoxy-dev libbullet-dev libopenal-dev libsndfile1-dev
  nlohmann-json3-dev libfmt-dev libstb-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libgl1-mesa-dri
  sox
)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
cmd=(apt-get install -y --no-install-recommends "${missing[@]}")
if [ "$(id -u)" -ne 0 ]; then
  echo "Curbside needs these packages. Run as root:" >&2
  echo "  apt-get update && ${cmd[*]}" >&2
  exit 1
fi
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
if ! "${cmd[@]}"; then
  apt-get update
  "${cmd[@]}"
fi
