#!/usr/bin/env python3
"""Times kestrel-thumbnailer per file against gdk-pixbuf-thumbnailer on the same bitmaps and icons.

    python3 bench/tools/thumbnails.py [BUILD] [CORPUS] [SIZE] [ROUNDS]

BUILD defaults to build/, CORPUS to ../shared/corpus beside the checkout, SIZE to 256 and ROUNDS
to 5. Each file is thumbnailed by both programs in turn, ROUNDS times, alternating which goes
first; a file's time is its median round. Prints the median and the worst file time of each
program over the files both could read, their ratio, and Kestrel's alone for the metafiles
(which gdk-pixbuf does not read). Needs gdk-pixbuf-thumbnailer (Debian: libgdk-pixbuf2.0-bin).
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]


def timed(command):
    start = time.perf_counter()
    result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start, result.returncode == 0


def file_time(commands, rounds):
    """The median time of each command over the rounds, or None for one that ever failed."""
    times = [[] for _ in commands]
    failed = [False] * len(commands)
    for round_ in range(rounds):
        order = range(len(commands)) if round_ % 2 == 0 else reversed(range(len(commands)))
        for i in order:
            seconds, ok = timed(commands[i])
            times[i].append(seconds)
            failed[i] |= not ok
    return [None if failed[i] else statistics.median(times[i]) for i in range(len(commands))]


def summary(name, seconds):
    return f"{name:28} median {statistics.median(seconds) * 1000:7.1f} ms   worst {max(seconds) * 1000:7.1f} ms"


def main():
    build = Path(sys.argv[1]).resolve() if len(sys.argv) > 1 else ROOT / "build"
    corpus = Path(sys.argv[2]) if len(sys.argv) > 2 else ROOT.parent / "shared" / "corpus"
    size = sys.argv[3] if len(sys.argv) > 3 else "256"
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 5
    ours = str(build / "tools" / "kestrel-thumbnailer" / "kestrel-thumbnailer")
    theirs = shutil.which("gdk-pixbuf-thumbnailer")
    if not theirs:
        sys.exit("gdk-pixbuf-thumbnailer is not installed (apt-get install libgdk-pixbuf2.0-bin)")
    rasters = sorted(p for p in corpus.rglob("*") if p.suffix.lower() in (".bmp", ".dib", ".ico", ".cur"))
    metafiles = sorted(p for p in corpus.rglob("*") if p.suffix.lower() in (".wmf", ".emf"))
    with tempfile.TemporaryDirectory() as scratch:
        out = os.path.join(scratch, "t.png")
        both, ours_only = [], []
        for picture in rasters:
            times = file_time([[ours, "-s", size, str(picture), out], [theirs, "-s", size, str(picture), out]], rounds)
            if None not in times:
                both.append(times)
        for picture in metafiles:
            (seconds,) = file_time([[ours, "-s", size, str(picture), out]], rounds)
            if seconds is not None:
                ours_only.append(seconds)
    print(f"{len(both)} bitmaps and icons both read, of {len(rasters)}; size {size}, {rounds} rounds each")
    print(summary("kestrel-thumbnailer", [t[0] for t in both]))
    print(summary("gdk-pixbuf-thumbnailer", [t[1] for t in both]))
    ratio = statistics.median(t[0] for t in both) / statistics.median(t[1] for t in both)
    print(f"ratio of medians (Kestrel / gdk-pixbuf): {ratio:.2f}")
    if ours_only:
        print(f"{len(ours_only)} metafiles drawn, of {len(metafiles)}")
        print(summary("kestrel-thumbnailer", ours_only))


if __name__ == "__main__":
    main()
