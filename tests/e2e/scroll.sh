#!/usr/bin/env bash
# Opens a picture larger than its viewer, goes to its bottom-right corner with End and finds the
# picture's last pixels there, back to the top-left with Home, and zooms in with "+".
set -u
program=$1
shots=$(mktemp -d)
source "$(dirname "$0")/xsession.sh"

# 1200 x 900 grey, a 20 x 20 cyan block at the top-left corner and a magenta one at the bottom-right.
convert -size 1200x900 xc:'rgb(100,100,100)' +antialias \
  -fill 'rgb(0,200,200)' -draw 'rectangle 0,0 19,19' \
  -fill 'rgb(200,0,200)' -draw 'rectangle 1180,880 1199,899' BMP3:"$shots/big.bmp" ||
  fail "ImageMagick could not write the test picture"

shown_whole() { [ "$(count_colour "$1")" -eq "$2" ]; }
# "X Y" of the top-left corner of the block of this colour in the last screenshot.
block_corner() {
  convert "$shots/screen.png" -fill black +opaque "rgb($1)" -trim -format "%X %Y" info: | tr -d +
}
is_picture_grey() { [ "$(pixel_at "$1" "$2")" = "100,100,100" ]; }

start_program "$program"
open_file_selector
xdotool windowfocus --sync "$selector"
# The entry box has the keyboard: a folder first, then the file's name.
xdotool type --delay 20 "$shots/"
xdotool key Return
sleep 0.5
xdotool type --delay 20 "big.bmp"
xdotool key Return
wait_for 10 bash -c "! xdotool search --onlyvisible --name '^File Selector\$' >/dev/null 2>&1" ||
  fail "typing the picture's name did not open it"

xdotool windowfocus --sync "$frame"
wait_for 10 shown_whole 0,200,200 400 || fail "the picture's top-left corner did not show (see $shots/screen.png)"
[ "$(count_colour 200,0,200)" -eq 0 ] || fail "the whole picture fits its viewer: no test of scrolling"

xdotool key End
wait_for 10 shown_whole 200,0,200 400 || fail "End did not bring the bottom-right corner into view"
read -r x y < <(block_corner 200,0,200)
# The corner block ends where the viewer's picture area does: nothing of the picture beyond it.
is_picture_grey $((x - 1)) $((y + 10)) || fail "no picture left of the last pixels"
is_picture_grey $((x + 10)) $((y - 1)) || fail "no picture above the last pixels"
is_picture_grey $((x + 20)) $((y + 10)) && fail "picture right of the last pixels: not scrolled to the end"
is_picture_grey $((x + 10)) $((y + 20)) && fail "picture below the last pixels: not scrolled to the end"

xdotool key Home
wait_for 10 shown_whole 0,200,200 400 || fail "Home did not bring the top-left corner back"

# Dragging with the left button moves the picture with the pointer: 40 x 30 up and left takes the
# corner block out of view, 30 x 20 back leaves 10 x 10 of it in the corner.
block_size() { convert "$shots/screen.png" -fill black +opaque "rgb($1)" -trim -format "%w %h" info:; }
read -r x y < <(block_corner 0,200,200)
xdotool mousemove $((x + 200)) $((y + 200)) mousedown 1 mousemove $((x + 180)) $((y + 185)) \
  mousemove $((x + 160)) $((y + 170)) mouseup 1
wait_for 10 shown_whole 0,200,200 0 || fail "dragging did not move the picture (see $shots/screen.png)"
xdotool mousemove $((x + 100)) $((y + 100)) mousedown 1 mousemove $((x + 130)) $((y + 120)) mouseup 1
corner_shows_ten_by_ten() {
  local w h
  [ "$(count_colour 0,200,200)" -gt 0 ] || return 1
  read -r w h < <(block_size 0,200,200)
  [ $((w - 10)) -ge -1 ] && [ $((w - 10)) -le 1 ] && [ $((h - 10)) -ge -1 ] && [ $((h - 10)) -le 1 ]
}
wait_for 10 corner_shows_ten_by_ten || fail "dragging back did not move the picture by the drag: $(block_size 0,200,200)"
xdotool key Home
wait_for 10 shown_whole 0,200,200 400 || fail "Home after dragging did not bring the corner back"
# Menus opened and closed from the keyboard, or an item chosen from them, leave the keyboard
# with the viewer.
for key in alt+w Escape alt+f Escape Escape alt+w a; do
  xdotool key "$key"
  sleep 0.2
done
xdotool key plus
wait_for 10 shown_whole 0,200,200 625 || fail "\"+\" did not zoom the picture in (see $shots/screen.png)"
xdotool key KP_Subtract
wait_for 10 shown_whole 0,200,200 400 || fail "keypad \"-\" did not zoom the picture out"

kill "$APP_PID"
wait "$APP_PID" 2>/dev/null
APP_PID=""
rm -rf "$shots"
echo "1 passed, 0 failed"
