#!/usr/bin/env bash
# Sets up and builds Kestrel, then starts the viewer.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
exec "$KESTREL_BUILD/src/kestrel" "$@"
