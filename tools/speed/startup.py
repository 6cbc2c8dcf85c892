#!/usr/bin/env python3
"""Start-up time of a UCI engine: from starting the process to its first line.

The engine is started RUNS times (default 20) with its input kept open, and
the time until the first complete line of output (the banner) arrives is
taken on a monotonic clock; then "quit" is sent and the process is reaped.
Prints the minimum, median and maximum in milliseconds.

Standard library only. Example: python3 tools/speed/startup.py build/qel
"""

import argparse
import os
import shlex
import statistics
import subprocess
import time


def banner_time(argv):
    start = time.monotonic()
    proc = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    line = proc.stdout.readline()
    elapsed = time.monotonic() - start
    try:
        proc.stdin.write(b"quit\n")
        proc.stdin.close()
    except BrokenPipeError:
        pass
    proc.stdout.read()
    proc.wait(timeout=10)
    if not line:
        raise RuntimeError(f"{argv[0]}: no output")
    return elapsed * 1000, line.decode(errors="replace").rstrip()


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("engine", nargs="?", default="build/qel", help="the engine command (default build/qel)")
    ap.add_argument("--runs", type=int, default=20, help="measured runs (default 20)")
    args = ap.parse_args()
    argv = shlex.split(args.engine)
    banner_time(argv)  # a first run to bring the binary into the page cache
    times = []
    for _ in range(args.runs):
        ms, banner = banner_time(argv)
        times.append(ms)
    print(f"first line: {banner}")
    print("load: " + " ".join(f"{x:.2f}" for x in os.getloadavg()))
    print(f"to the first line over {args.runs} runs: min {min(times):.1f} ms, "
          f"median {statistics.median(times):.1f} ms, max {max(times):.1f} ms")


if __name__ == "__main__":
    main()
