#!/usr/bin/env bash
# Under a window manager (openbox) the File Selector belongs to the frame: minimizing it takes the
# frame along instead of leaving a frame blocked by a dialog nobody sees, bringing the frame back
# brings the dialog back, and the dialog stays above the frame.
set -u
program=$1
source "$(dirname "$0")/xsession.sh"

openbox >/dev/null 2>&1 &
WM_PID=$!
trap 'kill "$WM_PID" 2>/dev/null; xsession_stop' EXIT
wait_for 10 bash -c "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'" ||
  fail "openbox did not start"

state_of() { xprop -id "$1" WM_STATE 2>/dev/null | sed -n 's/.*window state: //p'; }
# Whether the second window is stacked above the first.
above() {
  xprop -root _NET_CLIENT_LIST_STACKING | tr -d ',' | awk -v low="$(printf '0x%x' "$1")" \
    -v high="$(printf '0x%x' "$2")" '{for (i = 5; i <= NF; i++) { if ($i == low) l = i; if ($i == high) h = i }}
    END { exit !(l && h && h > l) }'
}

start_program "$program"
xdotool windowactivate --sync "$frame"
open_file_selector

xdotool windowactivate "$frame"
sleep 0.5
above "$frame" "$selector" || fail "activating the frame put it above its File Selector"

xdotool windowminimize "$selector"
wait_for 5 bash -c "xprop -id $selector WM_STATE | grep -q Iconic" || fail "the File Selector did not minimize"
wait_for 5 bash -c "xprop -id $frame WM_STATE | grep -q Iconic" ||
  fail "the frame stayed on the screen, blocked by a minimized File Selector ($(state_of "$frame"))"

xdotool windowactivate "$frame"
wait_for 5 bash -c "xprop -id $selector WM_STATE | grep -q Normal" ||
  fail "bringing the frame back left the File Selector minimized"
above "$frame" "$selector" || fail "the File Selector came back below the frame"

xdotool windowactivate --sync "$selector"
xdotool key Escape
wait_for 10 bash -c "! xdotool search --onlyvisible --name '^File Selector\$' >/dev/null 2>&1" ||
  fail "Escape did not close the File Selector"
echo "1 passed, 0 failed"
