#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the real-host checks
# need. Quiet and quick when everything is already there.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config ccache clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  librtmidi-dev libcjson-dev libstb-dev libconcurrentqueue-dev libreaderwriterqueue-dev zlib1g-dev
  libfluidsynth-dev timgm6mb-soundfont locales
  fonts-open-sans
  # Renders the README's user guide into the manual page each bundle carries.
  cmark
  jackd2 libjack-jackd2-dev
  libgl-dev libegl-dev libx11-dev libxrandr-dev libxfixes-dev libgl1-mesa-dri libegl-mesa0 libglx-mesa0 xvfb xdotool fonts-dejavu-core
  # The window tests of typed entry run under a window manager, as on a desktop;
  # xmessage stands in for a desktop dialog's window that takes the keys.
  openbox x11-utils
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep "install ok installed" >/dev/null || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# The editors' second font comes from npm (see scripts/fetch-fonts.sh); a
# machine that already has node keeps its own npm.
if ! command -v npm >/dev/null; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends npm
fi
bash "$(dirname "$0")/fetch-fonts.sh"
# The number tests run under a comma-decimal locale, as many hosts set one.
if ! locale -a 2>/dev/null | grep -i '^de_DE\.utf-\?8$' >/dev/null; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo localedef -i de_DE -c -f UTF-8 de_DE.UTF-8
fi
