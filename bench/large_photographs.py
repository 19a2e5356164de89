#!/usr/bin/env python3
"""The window's waits and memory on photographs as cameras take them.

Runs bench/window_latency.py on each data set that mosaic_landmarks wrote
(MOSAIC/3mp, 6mp, ...), answering at once and after a look of DWELL seconds,
with prefetching on and off (MATCHJUDGE_PREFETCH=0), and prints one table
row per size and prefetch setting. Every session runs with --min-view-ms 0;
PROGRAM_OPTIONS (for instance --feature-megapixels 6) are added to it.
Sessions of one table run one after the other, so compare rows as ratios
within one table: a shared machine is noisy.

    build/mosaic_landmarks /tmp/mosaic samples/landmarks tests/fixtures
    bench/large_photographs.py [--sizes 3,6,12,24] [--dwell 1.5] BUILD_DIR MOSAIC [-- PROGRAM_OPTIONS]
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_latency  # noqa: E402


def session(build, dataset, dwell, prefetch, options):
    os.environ["MATCHJUDGE_PREFETCH"] = "1" if prefetch else "0"
    arguments = argparse.Namespace(build=build, dataset=dataset, dwell=dwell, m=False, views="", repeat=0,
                                   options=["--min-view-ms", "0"] + options)
    samples, _, _, _, total, peak, first_pair = window_latency.run(arguments)
    waits = [v for values in samples.values() for v in values]
    return first_pair, window_latency.percentile(waits, 0.5), max(waits), total, peak


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("--sizes", default="3,6,12,24")
    parser.add_argument("--dwell", type=float, default=1.5)
    parser.add_argument("build")
    parser.add_argument("mosaic")
    parser.add_argument("options", nargs="*")
    arguments = parser.parse_args()
    print("| megapixels | prefetch | first pair | median wait, at once | longest wait, at once | session, at once "
          f"| longest wait, {arguments.dwell:g} s look | peak memory |")
    print("|---|---|---|---|---|---|---|---|")
    for size in arguments.sizes.split(","):
        dataset = os.path.join(arguments.mosaic, f"{size}mp")
        for prefetch in (True, False):
            first, median, longest, total, peak_at_once = session(arguments.build, dataset, 0.0, prefetch,
                                                                  arguments.options)
            _, _, longest_look, _, peak_look = session(arguments.build, dataset, arguments.dwell, prefetch,
                                                       arguments.options)
            print(f"| {size} | {'on' if prefetch else 'off'} | {first:.2f} s | {median:.2f} s | {longest:.2f} s "
                  f"| {total:.1f} s | {longest_look:.2f} s | {max(peak_at_once, peak_look):.0f} MiB |", flush=True)


if __name__ == "__main__":
    main()
