#!/usr/bin/env bash
# Sets up and builds Kestrel, runs every test (the end-to-end test under Xvfb included), then
# runs each fuzz target for a while (FUZZ_SECONDS, default 60).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
ctest --test-dir "$KESTREL_BUILD" --output-on-failure -j"$(nproc)"
if [ -x "$KESTREL_ROOT/fuzz/run-all.sh" ]; then
  "$KESTREL_ROOT/fuzz/run-all.sh" "${FUZZ_SECONDS:-60}"
fi
