#!/usr/bin/env python3
"""Converter throughput: files per second at --jobs 1 and at one job per core, same files.

    python3 bench/tools/convert.py [BUILD] [CORPUS] [FORMAT] [COPIES]

Converts every picture of CORPUS (default ../shared/corpus beside the checkout), COPIES times over
(default 4, so that the workers have enough to share), to FORMAT (png, svg or pdf; default png),
alternating the two settings over three rounds; prints each setting's median files per second
and their ratio.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
KINDS = (".bmp", ".dib", ".ico", ".cur", ".wmf", ".emf")


def rate(converter, files, fmt, jobs):
    with tempfile.TemporaryDirectory() as out:
        start = time.perf_counter()
        subprocess.run([converter, "--to", fmt, "--jobs", str(jobs), "-o", out] + files,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return len(files) / (time.perf_counter() - start)


def main():
    build = Path(sys.argv[1]).resolve() if len(sys.argv) > 1 else ROOT / "build"
    corpus = Path(sys.argv[2]) if len(sys.argv) > 2 else ROOT.parent / "shared" / "corpus"
    fmt = sys.argv[3] if len(sys.argv) > 3 else "png"
    copies = int(sys.argv[4]) if len(sys.argv) > 4 else 4
    converter = str(build / "tools" / "kestrel-convert" / "kestrel-convert")
    pictures = sorted(p for p in corpus.rglob("*") if p.suffix.lower() in KINDS)
    with tempfile.TemporaryDirectory() as inputs:
        files = []
        for copy in range(copies):
            for i, picture in enumerate(pictures):
                link = os.path.join(inputs, f"{copy}-{i}{picture.suffix}")
                os.symlink(picture.resolve(), link)
                files.append(link)
        cores = os.cpu_count() or 1
        rates = {1: [], cores: []}
        for _ in range(3):
            for jobs in rates:
                rates[jobs].append(rate(converter, files, fmt, jobs))
    one, all_ = statistics.median(rates[1]), statistics.median(rates[cores])
    print(f"{len(files)} files to {fmt}")
    print(f"--jobs 1        {one:8.1f} files/s")
    print(f"--jobs {cores:<8} {all_:8.1f} files/s   ({all_ / one:.1f} x)")


if __name__ == "__main__":
    main()
