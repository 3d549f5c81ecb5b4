#!/usr/bin/env bash
# Start to first picture: each program is started on the same bitmap under a private Xvfb with
# openbox, and timed until the picture's colour is on the screen; Kestrel, the bare Qt program
# of bench/startup (Qt's reader into a label) and feh, in interleaved rounds, on a 4000 x 3000
# and a 640 x 480 bitmap. Prints the medians and the ratios against their goals. Run it only
# when asked for (it is no test); its peers come from this set-up line:
#   sudo apt-get install -y feh
# usage: [SIZES="640x480"] bash bench/startup/first-picture.sh [ROUNDS=7] [BUILD=build]
# SIZES picks the pictures started on (4000x3000, 640x480 or both, the default).
set -u
rounds=${1:-7}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${2:-$root/build}" && pwd)
timer="$build/bench/startup/first_picture_timer"
work=$(mktemp -d)
colour=3c9a5b

command -v feh >/dev/null || { echo "feh is not installed: sudo apt-get install -y feh" >&2; exit 1; }
[ -x "$timer" ] || { echo "build the benchmarks first (cmake --build build)" >&2; exit 1; }

# Solid 24-bit bitmaps in the colour the timer looks for.
python3 - "$work" "$colour" <<'PY'
import struct, sys
folder, colour = sys.argv[1], bytes.fromhex(sys.argv[2])
for width, height in ((4000, 3000), (640, 480)):
    stride = (width * 3 + 3) // 4 * 4
    row = colour[::-1] * width + b"\0" * (stride - width * 3)
    pixels = row * height
    header = b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(f"{folder}/picture-{width}x{height}.bmp", "wb") as out:
        out.write(header + info + pixels)
PY

fd_file="$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -noreset -nolisten tcp 3>"$fd_file" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$fd_file" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$fd_file")" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work"
unset DBUS_SESSION_BUS_ADDRESS
echo "Xft.dpi: 96" | xrdb -merge
openbox >/dev/null 2>&1 &
wm=$!
trap 'kill $wm $xvfb 2>/dev/null; rm -rf "$work"' EXIT
sleep 1

declare -A command=(
  [kestrel]="$build/src/kestrel"
  [bare-qt]="$build/bench/startup/bare_picture_viewer"
  [feh]="feh"
)
programs=(kestrel bare-qt feh)
read -r -a sizes <<<"${SIZES:-4000x3000 640x480}"

for round in $(seq "$rounds"); do
  for size in "${sizes[@]}"; do
    for program in "${programs[@]}"; do
      ms=$("$timer" "$colour" ${command[$program]} "$work/picture-$size.bmp" 2>/dev/null)
      echo "$size $program $ms" >>"$work/times"
      sleep 0.3
    done
  done
  echo "round $round of $rounds done" >&2
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
declare -A medians
for size in "${sizes[@]}"; do
  for program in "${programs[@]}"; do
    medians[$size-$program]=$(awk -v s="$size" -v p="$program" '$1 == s && $2 == p && $3 != "timeout" { print $3 }' "$work/times" | median)
    printf '%-10s %-8s %6s ms (median of %s)\n' "$size" "$program" "${medians[$size-$program]}" "$rounds"
  done
done
ratio() {
  awk -v l="$1" -v a="$2" -v b="$3" -v g="$4" 'BEGIN { r = a / b; printf "%-40s %6.2f  goal %.2f  %s\n", l, r, g, (r <= g) ? "met" : "MISSED" }'
}
if [ -n "${medians[4000x3000-kestrel]:-}" ]; then
  ratio "4000x3000: kestrel / feh" "${medians[4000x3000-kestrel]}" "${medians[4000x3000-feh]}" 1.0
fi
if [ -n "${medians[640x480-kestrel]:-}" ]; then
  ratio "640x480: kestrel / bare Qt" "${medians[640x480-kestrel]}" "${medians[640x480-bare-qt]}" 1.2
fi
