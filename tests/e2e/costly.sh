#!/usr/bin/env bash
# Opens a metafile that plays for many seconds and, while it plays, opens every menu of the
# viewer: each must drop down within 200 ms. The picture appears once played; Close All and
# Escape answer at once while it plays again.
set -u
program=$1
make_bombs=$2
shots=$(mktemp -d)
source "$(dirname "$0")/xsession.sh"

python3 "$make_bombs" "$shots" || fail "the costly files could not be made"
bomb="$shots/ellipses-20000.wmf"

# The bomb's orange, counted over the screen.
orange_pixels() {
  import -window root -depth 8 "$shots/screen.png" 2>/dev/null
  convert "$shots/screen.png" -fill black +opaque "rgb(255,128,0)" -fill white -opaque "rgb(255,128,0)" \
    -format "%[fx:round(mean*w*h)]" info:
}
orange_shown() { [ "$(orange_pixels)" -gt 1000 ]; }
orange_gone() { [ "$(orange_pixels)" -eq 0 ]; }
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

"$program" &
APP_PID=$!
wait_for 20 window_named Kestrel >/dev/null || fail "no window titled Kestrel appeared"
frame=$(window_named Kestrel)
xdotool windowfocus --sync "$frame"

xdotool key alt+f
sleep 0.3
xdotool key o
wait_for 10 window_named "File Selector" >/dev/null || fail "Alt+F, O did not open the File Selector"
xdotool windowfocus --sync "$(window_named "File Selector")"
# The folder and the metafile pattern first: only listed files can be chosen by name.
xdotool type --delay 5 "$shots/*.wmf"
xdotool key Return
sleep 0.3
xdotool type --delay 5 "$(basename "$bomb")"
xdotool key Return
wait_for 10 bash -c "! xdotool search --onlyvisible --name '^File Selector\$' >/dev/null 2>&1" ||
  fail "the File Selector did not open the costly metafile"
xdotool windowfocus --sync "$frame"

for round in 1 2 3; do
  for key in f w; do
    took=$(menu_opening_ms "$key")
    echo "round $round: menu alt+$key dropped down in $took ms"
    [ "$took" -lt 200 ] || fail "menu alt+$key took $took ms while the metafile played"
  done
done
orange_shown && fail "the picture was already played when the menus were measured; the test measured nothing"
wait_for 240 orange_shown || fail "the played picture did not appear (see $shots/screen.png)"

# Tiling changes what is visible, so the metafile plays again; Close All does not wait for it.
xdotool key alt+w
sleep 0.3
xdotool key h
sleep 0.5
xdotool key alt+w
sleep 0.3
xdotool key l
wait_for 5 orange_gone ||
  fail "Close All did not close the viewer while its metafile played"
xdotool key Escape
wait_for 10 bash -c "! kill -0 $APP_PID 2>/dev/null" || fail "Escape did not end the program"
wait "$APP_PID"
APP_PID=""
rm -rf "$shots"
echo "1 passed, 0 failed"
