#!/usr/bin/env bash
# The frame's keys on the real X server: Ctrl+W and Ctrl+F4 close the active viewer, F11 puts
# the frame in full screen and back under a window manager, Ctrl+O opens the File Selector,
# Ctrl+Q quits with status 0.
set -u
program=$1
samples=$(cd "$(dirname "$program")" && pwd)
shots=$(mktemp -d)
source "$(dirname "$0")/xsession.sh"

sun_shown() { [ "$(count_colour 255,230,80)" -gt 200 ]; }
moon_shown() { [ "$(count_colour 240,240,200)" -gt 200 ]; }
geometry_is() { [ "$(outer_geometry "$frame")" = "$1" ]; }
within_one() { [ $(($1 - $2)) -ge -1 ] && [ $(($1 - $2)) -le 1 ]; }
normal_place() {
  local x y w h
  IFS=', x' read -r x y w h <<<"$(outer_geometry "$frame")"
  within_one "$x" 80 && within_one "$y" 90 && within_one "$w" 640 && within_one "$h" 420
}

# The moon's viewer opens last and is the active one.
start_program "$program" "$samples/sunset.bmp" "$samples/night sky.bmp"
wait_for 15 moon_shown || fail "the pictures did not show (see $shots/screen.png)"
xdotool key ctrl+w
moon_gone() { [ "$(count_colour 240,240,200)" -eq 0 ]; }
sun_gone() { [ "$(count_colour 255,230,80)" -eq 0 ]; }
wait_for 10 moon_gone || fail "Ctrl+W did not close the active viewer"
wait_for 10 sun_shown || fail "Ctrl+W closed more than the active viewer (see $shots/screen.png)"
xdotool key ctrl+F4
wait_for 10 sun_gone || fail "Ctrl+F4 did not close the last viewer"

# Full screen is the window manager's to give (the EWMH state); without one the frame stays.
wait_for 5 normal_place || fail "the frame is not at its place: $(outer_geometry "$frame")"
if [ -n "${KESTREL_WM:-}" ]; then
  xdotool key F11
  wait_for 10 geometry_is "0,0 800x600" || fail "F11 did not fill the screen: $(outer_geometry "$frame")"
  xdotool key F11
  wait_for 10 normal_place || fail "F11 again did not bring the frame back: $(outer_geometry "$frame")"
fi

xdotool key ctrl+o
wait_for 10 window_named "File Selector" >/dev/null || fail "Ctrl+O did not open the File Selector"
xdotool key Escape
wait_for 10 bash -c "! xdotool search --onlyvisible --name '^File Selector\$' >/dev/null 2>&1" ||
  fail "Escape did not close the File Selector"
xdotool windowfocus --sync "$frame"
xdotool key ctrl+q
wait_for 10 bash -c "! kill -0 $APP_PID 2>/dev/null" || fail "Ctrl+Q did not end the program"
wait "$APP_PID"
status=$?
APP_PID=""
[ $status -eq 0 ] || fail "Ctrl+Q ended the program with status $status"
rm -rf "$shots"
echo "1 passed, 0 failed"
