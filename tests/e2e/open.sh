#!/usr/bin/env bash
# Opens two samples in one step from the keyboard, sees both pictures on the screen, closes them
# with the Window menu, and quits with Escape once no viewer is open.
set -u
program=$1
shots=$(mktemp -d)
source "$(dirname "$0")/xsession.sh"

start_program "$program"
open_file_selector
# Centred on the screen with its title bar and borders, once the window manager has framed it.
selector_centred() {
  local geometry x y w h
  geometry=$(outer_geometry "$selector")
  IFS=', x' read -r x y w h <<<"$geometry"
  [ $(((800 - w) / 2 - x)) -ge -1 ] && [ $(((800 - w) / 2 - x)) -le 1 ] &&
    [ $(((600 - h) / 2 - y)) -ge -1 ] && [ $(((600 - h) / 2 - y)) -le 1 ]
}
wait_for 5 selector_centred || fail "File Selector not centred: $(outer_geometry "$selector")"
xdotool windowfocus --sync "$selector"
# From the entry box, Tab twice reaches the file list; the first two entries are the bitmaps.
xdotool key Tab Tab Home shift+Down Return
wait_for 10 bash -c "! xdotool search --onlyvisible --name '^File Selector\$' >/dev/null 2>&1" ||
  fail "Enter in the file list did not close the File Selector"

xdotool windowfocus --sync "$frame"
# The second viewer cascades over the first; side by side both pictures show whole.
xdotool key alt+w
sleep 0.3
xdotool key v
wait_for 15 sun_and_moon_shown || fail "the two pictures did not appear (see $shots/screen.png)"

# With viewers open the keyboard is theirs: Escape after closing menus does not quit.
for key in alt+w Escape alt+f Escape Escape Escape; do
  xdotool key "$key"
  sleep 0.2
done
kill -0 "$APP_PID" 2>/dev/null || fail "Escape ended the program while viewers were open"

xdotool key alt+w
sleep 0.3
xdotool key l
wait_for 10 neither_shown || fail "Close All left a picture on the screen"

xdotool key Escape
wait_for 10 bash -c "! kill -0 $APP_PID 2>/dev/null" || fail "Escape did not end the program"
wait "$APP_PID"
APP_PID=""
rm -rf "$shots"
echo "1 passed, 0 failed"
