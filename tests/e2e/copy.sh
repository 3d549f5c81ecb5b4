#!/usr/bin/env bash
# Ctrl+C in a viewer puts the picture on the X clipboard: another program (xclip) finds it offered
# as a PNG image and as the file's URI, and the PNG it reads back has the bitmap's pixels exactly.
set -u
program=$1
samples=$(cd "$(dirname "$program")" && pwd) # the build copies the samples beside the program
shots=$(mktemp -d)
source "$(dirname "$0")/xsession.sh"
command -v xclip >/dev/null || fail "xclip is not installed"

start_program "$program" "$samples/sunset.bmp"
sun_shown() { [ "$(count_colour 255,230,80)" -gt 200 ]; }
wait_for 15 sun_shown ||
  fail "the picture did not appear"

# The viewer has the keyboard.
xdotool key ctrl+c
offered() { xclip -selection clipboard -t TARGETS -o 2>/dev/null | grep -qx "image/png"; }
wait_for 10 offered || fail "the clipboard offers no image/png: $(xclip -selection clipboard -t TARGETS -o 2>&1)"
xclip -selection clipboard -t text/uri-list -o | grep -q "sunset.bmp" || fail "the clipboard offers no URI of the file"

xclip -selection clipboard -t image/png -o >"$shots/copied.png" || fail "xclip could not read the image"
differing=$(compare -metric AE "$samples/sunset.bmp" "$shots/copied.png" null: 2>&1)
[ "$differing" = "0" ] || fail "the copied picture differs from the file in $differing pixels (see $shots/copied.png)"

xdotool key alt+f
sleep 0.3
xdotool key x
wait_for 10 bash -c "! kill -0 $APP_PID 2>/dev/null" || fail "File, Exit did not end the program"
wait "$APP_PID"
APP_PID=""
rm -rf "$shots"
echo "1 passed, 0 failed"
