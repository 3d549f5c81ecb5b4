#!/usr/bin/env bash
# Sets up and builds the viewer, then starts it.
set -euo pipefail
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Kestrel needs a desktop: no X or Wayland display is set (DISPLAY, WAYLAND_DISPLAY)." >&2
  exit 1
fi
KESTREL_BUILD_TARGET=kestrel
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
exec "$KESTREL_BUILD/src/kestrel" "$@"
