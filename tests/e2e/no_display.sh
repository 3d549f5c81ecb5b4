#!/usr/bin/env bash
# Without an X or Wayland display, tools/start.sh says so in one line and ends with status 1,
# before it installs or builds anything.
set -u
start=$1
output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM bash "$start" 2>&1)
status=$?
echo "$output"
[ "$status" -eq 1 ] || { echo "FAIL: status $status, not 1" >&2; exit 1; }
[ "$(printf '%s\n' "$output" | wc -l)" -eq 1 ] || { echo "FAIL: not one line" >&2; exit 1; }
printf '%s' "$output" | grep -qi "display" || { echo "FAIL: the line does not name the display" >&2; exit 1; }
echo "1 passed, 0 failed"
