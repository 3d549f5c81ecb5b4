#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks, then configures and builds Kestrel in build/:
# everything, or only KESTREL_BUILD_TARGET when the sourcing script sets it.
# Sourced by start.sh and test.sh.
set -euo pipefail

KESTREL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
KESTREL_BUILD="$KESTREL_ROOT/build"

packages=(
  cmake g++ make pkg-config
  python3                           # tools/make-bombs.py, which the tests run
  qt6-base-dev libgl-dev            # Qt 6 Widgets and what its CMake files look for
  qt6-svg-dev                       # saving pictures as SVG
  bubblewrap                        # the thumbnailer's test runs it in the sandbox GNOME runs it in
  libbenchmark-dev                  # the benchmarks
  libdeflate-dev                    # inflating PNG streams inside icons and bitmaps
  clang libclang-rt-14-dev          # the fuzzers (libFuzzer, ASan, UBSan)
  xvfb xauth xdotool imagemagick x11-utils x11-xserver-utils openbox   # the end-to-end tests under Xvfb
  fonts-dejavu-core fontconfig      # text on the buttons and in metafiles
  fonts-urw-base35 fonts-droid-fallback   # metafile fonts: Arial, Times, Courier and Symbol substitutes, CJK
  fonts-symbola                     # the characters of the Wingdings and Webdings symbol fonts
  desktop-file-utils appstream      # the install test validates the desktop entry and metainfo
  dbus-daemon libglib2.0-bin        # a session bus of a test's own (dbus-run-session) and gdbus to call it
  xclip                             # the end-to-end test reads the clipboard back
  libxcb1-dev                       # the start-to-picture timer reads the screen through xcb
  ghostscript                       # the print test turns the printed PDF back into pixels
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

cmake -S "$KESTREL_ROOT" -B "$KESTREL_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTREL_BENCH=ON >/dev/null
cmake --build "$KESTREL_BUILD" -j"$(nproc)" --target "${KESTREL_BUILD_TARGET:-all}"
