#!/usr/bin/env bash
# The built program starts, its window "Kestrel" appears at the expected place and size on an
# 800 x 600 screen, and Escape ends it.
set -u
program=$1
source "$(dirname "$0")/xsession.sh"

"$program" &
APP_PID=$!

wait_for 20 window_named Kestrel >/dev/null || fail "no window titled Kestrel appeared"
window=$(window_named Kestrel)
# A window manager frames the window after it maps and then tells its margins: wait for the
# frame to settle, title bar and borders included. At a device pixel ratio that is not whole,
# Qt places windows in whole logical pixels, so a side may land one screen pixel off.
within_one() { [ $(($1 - $2)) -ge -1 ] && [ $(($1 - $2)) -le 1 ]; }
frame_settled() {
  local x y w h
  IFS=', x' read -r x y w h <<<"$(outer_geometry "$window")"
  within_one "$x" 80 && within_one "$y" 90 && within_one "$w" 640 && within_one "$h" 420
}
wait_for 5 frame_settled
geometry=$(outer_geometry "$window")
echo "frame: $geometry"
frame_settled || fail "frame not 640x420 at 80,90 outside: $geometry"

# The workspace reaches the bottom of the client area: its last row has the workspace's colour.
client=$(xwininfo -id "$window")
left=$(echo "$client" | sed -n 's/.*Absolute upper-left X: *\([0-9]*\).*/\1/p')
top=$(echo "$client" | sed -n 's/.*Absolute upper-left Y: *\([0-9]*\).*/\1/p')
height=$(echo "$client" | sed -n 's/.*Height: *\([0-9]*\).*/\1/p')
workspace_reaches_bottom() {
  local middle bottom
  middle=$(pixel_at $((left + 300)) $((top + height / 2)))
  bottom=$(pixel_at $((left + 300)) $((top + height - 1)))
  [ "$middle" != "0,0,0" ] && [ "$bottom" = "$middle" ]
}
wait_for 5 workspace_reaches_bottom || fail "the workspace does not reach the bottom of the client area"

xdotool windowfocus --sync "$window"
xdotool key Escape
wait_for 10 bash -c "! kill -0 $APP_PID 2>/dev/null" || fail "Escape did not end the program"
wait "$APP_PID"
APP_PID=""
echo "1 passed, 0 failed"
