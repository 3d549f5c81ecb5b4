#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop finds there.
set -u
cmake=$1 build=$2 source=$3
id=org.example.kestrel
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

"$cmake" --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install" >&2; exit 1; }

# Every installed file, and nothing else.
expected=(
  bin/kestrel
  bin/kestrel-convert
  bin/kestrel-thumbnailer
  lib/qt6/plugins/imageformats/libkestrel-imageformat.so
  share/thumbnailers/$id.thumbnailer
  share/kestrel/fontconfig/fonts.conf
  share/applications/$id.desktop
  share/dbus-1/services/$id.service
  share/metainfo/$id.metainfo.xml
  share/icons/hicolor/16x16/apps/$id.png
  share/icons/hicolor/32x32/apps/$id.png
  share/icons/hicolor/48x48/apps/$id.png
  share/icons/hicolor/256x256/apps/$id.png
  share/icons/hicolor/scalable/apps/$id.svg
)
while IFS= read -r -d '' sample; do
  expected+=("share/kestrel/$(basename "$sample")")
done < <(find "$source/samples" -type f -print0)
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$prefix" && find . -type f | sed 's|^\./||' | sort) ||
  fail "the install tree differs from the list above (< expected, > installed)"

for sample in "$source"/samples/*; do
  cmp -s "$sample" "$prefix/share/kestrel/$(basename "$sample")" || fail "sample $(basename "$sample") differs"
done
for size in 16 32 48 256; do
  shown=$(identify -format '%wx%h' "$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png" 2>/dev/null)
  [ "$shown" = "${size}x${size}" ] || fail "the ${size} px icon is '$shown'"
done

[ -x "$prefix/bin/kestrel" ] || fail "bin/kestrel is not executable"
version=$(QT_QPA_PLATFORM=offscreen "$prefix/bin/kestrel" --version 2>/dev/null)
[ "$version" = "Kestrel 1.0" ] || fail "the installed program says '$version' to --version"

desktop=$prefix/share/applications/$id.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate"
key() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(key Name)" = Kestrel ] || fail "Name is '$(key Name)'"
[ "$(key Exec)" = "kestrel %F" ] || fail "Exec is '$(key Exec)'"
[ "$(key Icon)" = "$id" ] || fail "Icon is '$(key Icon)'"
for type in image/bmp image/x-bmp image/x-ms-bmp image/vnd.microsoft.icon image/x-icon image/x-win-bitmap \
  image/wmf image/x-wmf application/x-msmetafile application/x-navi-animation image/emf image/x-emf; do
  [[ ";$(key MimeType)" == *";$type;"* ]] || fail "MimeType lacks $type"
done

thumbnailer=$prefix/share/thumbnailers/$id.thumbnailer
entry() { sed -n "s/^$1=//p" "$thumbnailer"; }
[ "$(head -n1 "$thumbnailer")" = "[Thumbnailer Entry]" ] || fail "the thumbnailer entry's group is '$(head -n1 "$thumbnailer")'"
[ "$(entry TryExec)" = kestrel-thumbnailer ] || fail "TryExec is '$(entry TryExec)'"
[ "$(entry Exec)" = "kestrel-thumbnailer -s %s %i %o" ] || fail "the thumbnailer's Exec is '$(entry Exec)'"
for type in image/wmf image/x-wmf application/x-msmetafile image/emf image/x-emf; do
  [[ ";$(entry MimeType)" == *";$type;"* ]] || fail "the thumbnailer's MimeType lacks $type"
done

# The installed tools run from the prefix: a thumbnail and a conversion of a sample.
scratch=$(mktemp -d)
trap 'rm -rf "$prefix" "$scratch"' EXIT
"$prefix/bin/kestrel-thumbnailer" -s 128 "$prefix/share/kestrel/shapes.wmf" "$scratch/thumbnail.png" ||
  fail "the installed thumbnailer"
[ "$(identify -format '%w' "$scratch/thumbnail.png" 2>/dev/null)" = 128 ] || fail "the installed thumbnailer's PNG"
"$prefix/bin/kestrel-convert" --to pdf -o "$scratch" "$prefix/share/kestrel/shapes.wmf" || fail "the installed converter"
[ -s "$scratch/shapes.pdf" ] || fail "the installed converter wrote no PDF"

# Into Qt's own prefix the plugin goes where Qt looks without being told.
DESTDIR="$scratch/root" "$cmake" --install "$build" --prefix /usr >/dev/null || fail "cmake --install --prefix /usr"
qt_plugins=$(find "$scratch/root/usr/lib" -path '*/qt6/plugins/imageformats/libkestrel-imageformat.so' -printf '%P\n')
[[ "$qt_plugins" == */qt6/plugins/imageformats/* && "$qt_plugins" != qt6/* ]] ||
  fail "with the prefix /usr the plugin is at '$qt_plugins', not in Qt's folder"

[ "$(key DBusActivatable)" = true ] || fail "DBusActivatable is '$(key DBusActivatable)'"
service=$prefix/share/dbus-1/services/$id.service
[ "$(sed -n 's/^Name=//p' "$service")" = "$id" ] || fail "the bus service is not named $id"
[ "$(sed -n 's/^Exec=//p' "$service")" = "$prefix/bin/kestrel" ] || fail "the bus service starts '$(sed -n 's/^Exec=//p' "$service")'"
# A desktop opens a file through the bus: the bus starts the installed program for the call,
# and the program takes it.
dbus_open() {
  timeout 30 gdbus call --session --dest $id --object-path /${id//.//} --method org.freedesktop.Application.Open \
    "['file://$prefix/share/kestrel/sunset.bmp']" "{}" || echo "the call failed"
  gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.GetConnectionUnixProcessID $id | sed -n 's/.*uint32 \([0-9]*\).*/\1/p' |
    xargs -r kill
}
export -f dbus_open
mkdir -m 700 "$prefix/run"
answer=$(prefix=$prefix id=$id XDG_DATA_DIRS=$prefix/share QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$prefix/run \
  dbus-run-session -- bash -c dbus_open 2>"$prefix/bus.log")
[ "$answer" = "()" ] || fail "opening a file through the bus gave '$answer': $(cat "$prefix/bus.log")"

appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"

[ "$failures" -eq 0 ] || exit 1
echo "1 passed, 0 failed"
