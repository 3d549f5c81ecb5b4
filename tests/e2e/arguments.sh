#!/usr/bin/env bash
# Started as a file manager starts it, with two pictures named on the command line (one
# relative to the current directory, one whole path): both appear in viewers of their own.
set -u
program=$1
samples=$(cd "$(dirname "$program")" && pwd) # the build copies the samples beside the program
shots=$(mktemp -d)
source "$(dirname "$0")/xsession.sh"

cd "$samples" || fail "no samples beside the program"
start_program "$program" sunset.bmp "$samples/night sky.bmp"

# The second viewer cascades over the first; side by side both pictures show whole.
xdotool key alt+w
sleep 0.3
xdotool key v
wait_for 15 sun_and_moon_shown || fail "the two pictures named on the command line did not appear (see $shots/screen.png)"

# A viewer has the keyboard, so Escape is its own; its File menu's Exit ends the program.
xdotool key alt+f
sleep 0.3
xdotool key x
wait_for 10 bash -c "! kill -0 $APP_PID 2>/dev/null" || fail "File, Exit did not end the program"
wait "$APP_PID"
APP_PID=""
rm -rf "$shots"
echo "1 passed, 0 failed"
