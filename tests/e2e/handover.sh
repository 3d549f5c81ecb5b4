#!/usr/bin/env bash
# One frame for every start: later starts hand their files to the running frame and end, a frame
# that hangs does not hold a start up, and a start on another display is a frame of its own.
# With KESTREL_BUS=session the test runs on a session bus of its own, else with none at all, and
# a bus launcher on PATH that no start may run: launching one would fork while threads allocate.
set -u
if [ "${KESTREL_BUS:-none}" = session ] && [ -z "${DBUS_SESSION_BUS_PID:-}${KESTREL_ON_BUS:-}" ]; then
  KESTREL_ON_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
program=$1
samples=$(cd "$(dirname "$program")" && pwd)
shots=$(mktemp -d)
if [ "${KESTREL_BUS:-none}" != session ]; then
  unset DBUS_SESSION_BUS_ADDRESS
  printf '#!/bin/sh\n: > "%s/launched"\nexit 1\n' "$shots" >"$shots/dbus-launch"
  chmod +x "$shots/dbus-launch"
  export PATH="$shots:$PATH"
fi
source "$(dirname "$0")/xsession.sh"
trap '[ -n "${first:-}" ] && kill -KILL "$first" 2>/dev/null; xsession_stop' EXIT

sun_shown() { [ "$(count_colour 255,230,80)" -gt 200 ]; }
frames() { xdotool search --onlyvisible --name '^Kestrel$' 2>/dev/null | while read -r id; do
  xdotool getwindowgeometry "$id" | grep -q "Geometry: 1x1" || echo "$id"; done | wc -l; }
# A later start ends with status 0 once the frame has its files.
hand_over() {
  timeout 15 "$program" "$@"
  local status=$?
  [ $status -eq 0 ] || fail "a later start with $* ended with status $status"
}

cd "$samples" || fail "no samples beside the program"
start_program "$program"
first=$APP_PID

# A relative name is taken from the later start's own directory, as a file argument is.
hand_over sunset.bmp
wait_for 15 sun_shown || fail "the file handed over did not open in the frame (see $shots/screen.png)"
hand_over "$samples/night sky.bmp"
xdotool windowfocus --sync "$frame"
menu_item w v
wait_for 15 sun_and_moon_shown || fail "the second file handed over did not open (see $shots/screen.png)"
[ "$(frames)" -eq 1 ] || fail "$(frames) frames are shown after two hand-overs"
kill -0 "$first" 2>/dev/null || fail "the first frame ended"

# The help, the version and a bad option answer at once, even with the frame hanging.
kill -STOP "$first"
for case in "--version 0" "--help 0" "--no-such-option 2"; do
  read -r option expected <<<"$case"
  started=$SECONDS
  timeout 10 "$program" "$option" >/dev/null 2>&1
  status=$?
  [ $status -eq "$expected" ] || fail "$option ended with $status, not $expected"
  [ $((SECONDS - started)) -le 1 ] || fail "$option waited for the frame"
done

# The frame hangs: the next start becomes the frame, and later ones come to it.
"$program" sunset.bmp &
APP_PID=$!
two_frames() { [ "$(frames)" -ge 2 ]; }
wait_for 20 two_frames ||
  fail "a start did not become the frame while the first one hung"
kill -0 "$APP_PID" 2>/dev/null || fail "the start ended although the frame hangs"
kill -KILL "$first"
wait "$first" 2>/dev/null
hand_over "night sky.bmp"
kill -0 "$APP_PID" 2>/dev/null || fail "the frame that took over ended"
frame=$(window_named Kestrel)
xdotool windowfocus --sync "$frame"
menu_item w v
wait_for 15 sun_and_moon_shown || fail "the frame that took over did not open the file handed over (see $shots/screen.png)"

# Another display has a frame of its own.
display=$DISPLAY
fd_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 640x480x24 -noreset -nolisten tcp 3>"$fd_file" 2>/dev/null &
other_xvfb=$!
wait_for 10 test -s "$fd_file" || fail "the second X server did not start"
DISPLAY=":$(head -n1 "$fd_file")"
"$program" sunset.bmp &
other=$!
wait_for 20 window_named Kestrel >/dev/null
shown=$?
kill "$other" "$other_xvfb"
DISPLAY=$display
rm -f "$fd_file"
[ $shown -eq 0 ] || fail "a start on another display did not show a frame of its own"
[ ! -e "$shots/launched" ] || fail "a start launched a session bus"

rm -rf "$shots"
echo "1 passed, 0 failed"
