#!/usr/bin/env bash
# Builds every fuzz target (fuzz/<name>/ makes fuzz_<name>) with clang, ASan, UBSan and
# libFuzzer in build-fuzz/, then runs each for SECONDS (default 60), seeded from a scratch copy
# of its shared corpus folder so that nothing is written into the corpus or the project.
# No input may take 20 s or allocate 512 MiB at once. Crash inputs are kept in
# build-fuzz/artifacts/<name>/. Exits non-zero when any target fails.
#
#   fuzz/run-all.sh [SECONDS]
set -euo pipefail

seconds="${1:-60}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]]; then
    echo "usage: fuzz/run-all.sh [SECONDS]" >&2
    exit 2
fi
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-fuzz"
corpus="${KESTREL_CORPUS_DIR:-$root/../shared/corpus}"

# The folder each target is seeded from: its own seeds/ when it has one (a format the corpus
# lacks), else the corpus folder its seed-folder file names, else the one of its own name.
seed_folder() {
    if [[ -d "$root/fuzz/$1/seeds" ]]; then
        echo "$root/fuzz/$1/seeds"
    elif [[ -f "$root/fuzz/$1/seed-folder" ]]; then
        echo "$corpus/$(<"$root/fuzz/$1/seed-folder")"
    else
        echo "$corpus/$1"
    fi
}

cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKESTREL_FUZZ=ON -DKESTREL_TESTS=OFF >/dev/null

names=()
for folder in "$root"/fuzz/*/; do
    [[ -f "$folder/CMakeLists.txt" ]] && names+=("$(basename "$folder")")
done
targets=()
for name in "${names[@]}"; do
    targets+=("fuzz_$name")
done
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

scratch="$(mktemp -d)"
export LSAN_OPTIONS="use_tls=0:print_suppressions=0:suppressions=$root/fuzz/lsan.supp"
trap 'rm -rf "$scratch"' EXIT
failed=()
for name in "${names[@]}"; do
    binary="$(find "$build/fuzz/$name" -maxdepth 1 -type f -name "fuzz_$name" -perm -u+x | head -n 1)"
    seeds="$(seed_folder "$name")"
    work="$scratch/$name"
    artifacts="$build/artifacts/$name"
    mkdir -p "$work" "$artifacts"
    # The inputs kept as fixtures (crashes once found, hostile rows) seed it too.
    fixtures="$root/tests/data/picture/fuzz-$name"
    [[ -d "$fixtures" ]] && cp -R "$fixtures"/. "$work"/
    if [[ -d "$seeds" ]]; then
        cp -R "$seeds"/. "$work"/
    else
        echo "warning: no seeds for $name at $seeds" >&2
    fi
    echo "== fuzz_$name for ${seconds}s, seeded from $seeds"
    # libFuzzer reports every new input: the whole log goes to a file, its summary to the screen.
    log="$build/logs/fuzz_$name.log"
    mkdir -p "$build/logs"
    if QT_QPA_PLATFORM=offscreen "$binary" -max_total_time="$seconds" -timeout=20 -malloc_limit_mb=512 \
        -print_final_stats=1 -artifact_prefix="$artifacts/" "$work" >"$log" 2>&1; then
        grep -E '^(Done |stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || tail -n 3 "$log"
    else
        tail -n 60 "$log"
        failed+=("$name")
    fi
done

if (( ${#failed[@]} )); then
    echo "fuzz targets that failed: ${failed[*]} (inputs in $build/artifacts/)" >&2
    exit 1
fi
echo "every fuzz target ran ${seconds}s without a failure"
