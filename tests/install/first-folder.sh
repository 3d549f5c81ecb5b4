#!/usr/bin/env bash
# Installed into a prefix and started from elsewhere, the program's first File Selector opens in
# PREFIX/share/kestrel, where its sample pictures are: a sample's plain name opens there.
set -u
cmake=$1 build=$2 source=$3
prefix=$(mktemp -d)
shots=$(mktemp -d)
source "$source/tests/e2e/xsession.sh"
trap 'xsession_stop; rm -rf "$prefix"' EXIT

"$cmake" --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install"
moon_shown() { [ "$(count_colour 240,240,200)" -gt 200 ]; }

cd / || fail "no root directory"
start_program "$prefix/bin/kestrel"
open_file_selector
xdotool windowfocus --sync "$selector"
# A plain name typed in the entry box is looked up in the folder shown.
xdotool type --delay 20 "night sky.bmp"
xdotool key Return
wait_for 15 moon_shown || fail "the first File Selector did not open in $prefix/share/kestrel (see $shots/screen.png)"
kill "$APP_PID"
wait "$APP_PID" 2>/dev/null
APP_PID=""
rm -rf "$shots"
echo "1 passed, 0 failed"
