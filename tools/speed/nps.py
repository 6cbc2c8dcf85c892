#!/usr/bin/env python3
"""Nodes per second of two UCI engines on the same positions, side by side.

Each search runs in a fresh process of its engine: "uci", the options given,
"isready", the position and "go movetime <ms>". The speed of a search is the
node count of the info line with the largest time, up to the "readyok" that
answers an "isready" sent after "bestmove" (an engine may report its totals
just after the move), divided by that time. The engines take turns, position by position and
round by round, so that a change in the machine's load during the run falls
on both alike. The table gives, per position, the median speed of each
engine over the rounds and their ratio, and the median of those ratios.

Standard library only. Example:
  python3 tools/speed/nps.py --engine build/qel --option Hash=64 \
      --other /usr/games/glaurung --other-option Threads=1 --other-option Hash=64
"""

import argparse
import shlex
import statistics
import subprocess
import sys
import time

POSITIONS = [
    ("start", "startpos"),
    ("qgd", "fen r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8"),
    ("sicilian", "fen r2q1rk1/1b2bppp/p2ppn2/1p6/3BP3/1BN2Q2/PPP2PPP/R4RK1 w - - 0 13"),
]


def search(command, options, position, movetime):
    """Runs one search in a fresh process; returns (nodes, milliseconds)."""
    proc = subprocess.Popen(shlex.split(command), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True, bufsize=1)

    def send(line):
        proc.stdin.write(line + "\n")
        proc.stdin.flush()

    def wait_for(prefix):
        for line in proc.stdout:
            if line.startswith(prefix):
                return line
            yield_line(line)
        raise RuntimeError(f"{command}: ended before '{prefix}'")

    last = [None]

    def yield_line(line):
        words = line.split()
        if words and words[0] == "info" and "nodes" in words and "time" in words:
            seen = (int(words[words.index("nodes") + 1]), int(words[words.index("time") + 1]))
            if last[0] is None or seen[1] >= last[0][1]:
                last[0] = seen

    try:
        send("uci")
        wait_for("uciok")
        for name, value in options:
            send(f"setoption name {name} value {value}")
        send("isready")
        wait_for("readyok")
        send(f"position {position}")
        send(f"go movetime {movetime}")
        wait_for("bestmove")
        send("isready")
        wait_for("readyok")
        send("quit")
        proc.wait(timeout=10)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    if last[0] is None or last[0][1] <= 0:
        raise RuntimeError(f"{command}: no info line with nodes and time")
    return last[0]


def parse_options(given):
    out = []
    for text in given or []:
        name, sep, value = text.partition("=")
        if not sep:
            sys.exit(f"option '{text}' is not NAME=VALUE")
        out.append((name, value))
    return out


def load():
    try:
        with open("/proc/loadavg") as f:
            return " ".join(f.read().split()[:3])
    except OSError:
        return "?"


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--engine", default="build/qel", help="the engine measured (default build/qel)")
    ap.add_argument("--option", action="append", help="NAME=VALUE for the engine (repeatable)")
    ap.add_argument("--other", default="/usr/games/glaurung", help="the yardstick engine")
    ap.add_argument("--other-option", action="append", help="NAME=VALUE for the yardstick (repeatable)")
    ap.add_argument("--movetime", type=int, default=4000, help="milliseconds per search (default 4000)")
    ap.add_argument("--rounds", type=int, default=3, help="searches per engine and position (default 3)")
    args = ap.parse_args()

    engines = [(args.engine, parse_options(args.option)), (args.other, parse_options(args.other_option))]
    speeds = {name: ([], []) for name, _ in POSITIONS}
    print(f"load before: {load()}", flush=True)
    for name, position in POSITIONS:
        for r in range(args.rounds):
            for k, (command, options) in enumerate(engines):
                nodes, ms = search(command, options, position, args.movetime)
                nps = nodes * 1000 / ms
                speeds[name][k].append(nps)
                print(f"  {name:9s} round {r + 1} {'AB'[k]}: {nodes:>11,d} nodes {ms:>6d} ms {nps:>12,.0f} nps",
                      flush=True)
    print(f"load after: {load()}")
    print()
    print(f"A = {args.engine}, B = {args.other}, go movetime {args.movetime}, median of {args.rounds}")
    print("| position | A nps | B nps | A / B |")
    print("|---|---:|---:|---:|")
    ratios = []
    for name, _ in POSITIONS:
        a, b = statistics.median(speeds[name][0]), statistics.median(speeds[name][1])
        ratios.append(a / b)
        print(f"| {name} | {a:,.0f} | {b:,.0f} | {a / b:.2f} |")
    print(f"| median | | | {statistics.median(ratios):.2f} |")


if __name__ == "__main__":
    main()
