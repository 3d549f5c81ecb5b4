#!/usr/bin/env bash
# Space and Backspace step one viewer through the pictures of its folder: past a file that is no
# picture, past a broken one (whose message is shown and closed), round the ends.
set -u
program=$1
samples=$(cd "$(dirname "$program")" && pwd)
shots=$(mktemp -d)
source "$(dirname "$0")/xsession.sh"

pictures=$(mktemp -d)
cp "$samples/sunset.bmp" "$samples/night sky.bmp" "$samples/shapes.wmf" "$pictures/"
echo "BM not a bitmap" >"$pictures/broken.bmp"
echo "no picture" >"$pictures/notes.txt"
sun_only() { [ "$(count_colour 255,230,80)" -gt 200 ] && [ "$(count_colour 240,240,200)" -eq 0 ]; }
moon_only() { [ "$(count_colour 240,240,200)" -gt 200 ] && [ "$(count_colour 255,230,80)" -eq 0 ]; }

# In order: broken.bmp, night sky.bmp, notes.txt (skipped), shapes.wmf, sunset.bmp.
start_program "$program" "$pictures/night sky.bmp"
wait_for 15 moon_only || fail "the first picture did not show (see $shots/screen.png)"
xdotool key BackSpace
wait_for 10 bash -c "[ \$(xdotool search --onlyvisible --name '^Kestrel\$' | wc -l) -ge 2 ]" ||
  fail "no message for the broken file"
xdotool key Return
wait_for 15 sun_only || fail "Backspace did not go on past the broken file, round the start (see $shots/screen.png)"
xdotool windowfocus --sync "$frame"
xdotool key space
wait_for 10 bash -c "[ \$(xdotool search --onlyvisible --name '^Kestrel\$' | wc -l) -ge 2 ]" ||
  fail "no message for the broken file after Space round the end"
xdotool key Return
wait_for 15 moon_only || fail "Space did not go round the end past the broken file (see $shots/screen.png)"

kill "$APP_PID"
wait "$APP_PID" 2>/dev/null
APP_PID=""
rm -rf "$shots" "$pictures"
echo "1 passed, 0 failed"
