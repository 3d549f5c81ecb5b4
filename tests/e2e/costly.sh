#!/usr/bin/env bash
# Opens a metafile that plays for many seconds and, while it plays, opens every menu of the
# viewer: each must drop down within 200 ms. The picture appears once played; Close All and
# Escape answer at once while it plays again.
set -u
program=$1
make_bombs="$(dirname "$0")/../../tools/make-bombs.py"
shots=$(mktemp -d)
source "$(dirname "$0")/xsession.sh"

python3 "$make_bombs" "$shots" || fail "the costly files could not be made"
bomb="$shots/ellipses-20000.wmf"

# The bomb's orange.
orange_shown() { [ "$(count_colour 255,128,0)" -gt 1000 ]; }
orange_gone() { [ "$(count_colour 255,128,0)" -eq 0 ]; }
# The program's mapped windows; a menu that drops down adds one.
mapped_windows() { xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | wc -l; }
at_most_mapped() { [ "$(mapped_windows)" -le "$1" ]; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Opens the menu of ACCESS_KEY and prints how long it took to drop down, then closes it.
menu_opening_ms() {
  local before started
  before=$(mapped_windows)
  started=$(now_ms)
  xdotool key "alt+$1"
  until [ "$(mapped_windows)" -gt "$before" ]; do
    [ $(($(now_ms) - started)) -lt 5000 ] || { echo 5000; return; }
  done
  echo $(($(now_ms) - started))
  xdotool key Escape
  wait_for 5 at_most_mapped "$before"
}

start_program "$program" "$bomb"
sleep 0.5 # the file opens once the frame is up; its play goes on in the background

for round in 1 2 3; do
  for key in f w; do
    took=$(menu_opening_ms "$key")
    echo "round $round: menu alt+$key dropped down in $took ms"
    [ "$took" -lt 200 ] || fail "menu alt+$key took $took ms while the metafile played"
  done
done
orange_shown && fail "the picture was already played when the menus were measured; the test measured nothing"
wait_for 150 orange_shown || fail "the played picture did not appear (see $shots/screen.png)"

# Tiling changes what is visible, so the metafile plays again; Close All does not wait for it.
menu_item w h
sleep 0.5
menu_item w l
wait_for 5 orange_gone || fail "Close All did not close the viewer while its metafile played"
quit_with_escape
rm -rf "$shots"
echo "1 passed, 0 failed"
