#!/usr/bin/env bash
# Sets up and builds Kestrel, runs each fuzz target for a while (FUZZ_SECONDS, default 60), then
# every test, the end-to-end tests under Xvfb included, and every test again built with
# AddressSanitizer and UndefinedBehaviorSanitizer in build-sanitize/.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
"$KESTREL_ROOT/fuzz/run-all.sh" "${FUZZ_SECONDS:-60}"
ctest --test-dir "$KESTREL_BUILD" --output-on-failure -j"$(nproc)"

sanitized="$KESTREL_ROOT/build-sanitize"
cmake -S "$KESTREL_ROOT" -B "$sanitized" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTREL_SANITIZE=ON >/dev/null
cmake --build "$sanitized" -j"$(nproc)"
ctest --test-dir "$sanitized" --output-on-failure -j"$(nproc)"
