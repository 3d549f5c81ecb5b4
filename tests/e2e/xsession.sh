# Helpers for the end-to-end tests: a private Xvfb at 800 x 600 and 96 dpi (KESTREL_XFT_DPI for
# another), and waiting on it.
# Source this file; it starts the server at once and stops it when the test script exits. With
# KESTREL_WM=openbox the server gets that window manager, which frames the windows and gives
# them the keyboard as a desktop would.

xsession_start() {
  local fd_file
  fd_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 800x600x24 -noreset -nolisten tcp 3>"$fd_file" 2>/dev/null &
  XVFB_PID=$!
  for _ in $(seq 100); do
    [ -s "$fd_file" ] && break
    sleep 0.1
  done
  DISPLAY=":$(head -n1 "$fd_file")"
  export DISPLAY
  rm -f "$fd_file"
  echo "Xft.dpi: ${KESTREL_XFT_DPI:-96}" | xrdb -merge
  export QT_QPA_PLATFORM=xcb
  XDG_RUNTIME_DIR=$(mktemp -d)
  export XDG_RUNTIME_DIR
  [ -n "${KESTREL_WM:-}" ] && window_manager_start "$KESTREL_WM"
  return 0
}

window_manager_start() {
  command -v "$1" >/dev/null || fail "window manager $1 is not installed"
  "$1" >/dev/null 2>&1 &
  WM_PID=$!
  wait_for 10 bash -c "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'" ||
    fail "window manager $1 did not start"
}

xsession_stop() {
  [ -n "${APP_PID:-}" ] && program_stop "$APP_PID"
  [ -n "${WM_PID:-}" ] && kill "$WM_PID" 2>/dev/null
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
}

# program_stop PID: ends a program the test started, and whatever it started in turn (a child
# forked and stuck before it could run anything would outlive the test and its X server).
program_stop() {
  pkill -KILL -P "$1" 2>/dev/null
  kill "$1" 2>/dev/null || return 0
  wait_for 5 bash -c "! kill -0 $1 2>/dev/null" || kill -KILL "$1" 2>/dev/null
}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# wait_for SECONDS COMMAND...: retries the command until it succeeds or the time is up.
wait_for() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.2
  done
}

# The mapped window whose title is exactly TITLE (xdotool matches a regular expression); Qt's
# own 1 x 1 helper window carries the title too and is passed over.
window_named() {
  local id
  for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
    if ! xdotool getwindowgeometry "$id" 2>/dev/null | grep -q "Geometry: 1x1"; then
      echo "$id"
      return 0
    fi
  done
  return 1
}

# A window's outer place and size, title bar and borders included, as "X,Y WxH"; the window
# manager tells its frame in _NET_FRAME_EXTENTS (left, right, top, bottom).
outer_geometry() {
  local info x y w h left=0 right=0 top=0 bottom=0 extents
  info=$(xwininfo -id "$1")
  x=$(echo "$info" | sed -n 's/.*Absolute upper-left X: *\(-*[0-9]*\).*/\1/p')
  y=$(echo "$info" | sed -n 's/.*Absolute upper-left Y: *\(-*[0-9]*\).*/\1/p')
  w=$(echo "$info" | sed -n 's/.*Width: *\([0-9]*\).*/\1/p')
  h=$(echo "$info" | sed -n 's/.*Height: *\([0-9]*\).*/\1/p')
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ')
  [ -n "$extents" ] && IFS=, read -r left right top bottom <<<"$extents"
  echo "$((x - left)),$((y - top)) $((w + left + right))x$((h + top + bottom))"
}

# How many pixels of the screen have exactly this colour; the screenshot is kept in $shots.
count_colour() {
  import -window root -depth 8 "$shots/screen.png" 2>/dev/null
  convert "$shots/screen.png" -fill black +opaque "rgb($1)" -fill white -opaque "rgb($1)" \
    -format "%[fx:round(mean*w*h)]" info:
}
# The sun of sunset.bmp and the moon of "night sky.bmp".
sun_and_moon_shown() { [ "$(count_colour 255,230,80)" -gt 200 ] && [ "$(count_colour 240,240,200)" -gt 200 ]; }
neither_shown() { [ "$(count_colour 255,230,80)" -eq 0 ] && [ "$(count_colour 240,240,200)" -eq 0 ]; }

# menu_item MENU_KEY ITEM_KEY: chooses a menu item from the keyboard, as Alt+W, L does.
menu_item() {
  xdotool key "alt+$1"
  sleep 0.3
  xdotool key "$2"
}

# Escape with no viewer open ends the program; fails the test when it does not.
quit_with_escape() {
  xdotool key Escape
  wait_for 10 bash -c "! kill -0 $APP_PID 2>/dev/null" || fail "Escape did not end the program"
  wait "$APP_PID"
  APP_PID=""
}

# The colour of one pixel of the root window as "r,g,b".
pixel_at() {
  import -window root -depth 8 -crop "1x1+$1+$2" txt:- 2>/dev/null |
    sed -n '2s/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p'
}

# start_program PROGRAM [ARGUMENT...]: starts it in the background (APP_PID), waits for its frame
# (frame) and gives the frame the keyboard.
start_program() {
  "$@" &
  APP_PID=$!
  wait_for 20 window_named Kestrel >/dev/null || fail "no window titled Kestrel appeared"
  frame=$(window_named Kestrel)
  xdotool windowfocus --sync "$frame"
}

# Alt+F, O in the focused frame, until the File Selector (selector) shows.
open_file_selector() {
  xdotool key alt+f
  sleep 0.3
  xdotool key o
  wait_for 10 window_named "File Selector" >/dev/null || fail "Alt+F, O did not open the File Selector"
  selector=$(window_named "File Selector")
}

trap xsession_stop EXIT
xsession_start
