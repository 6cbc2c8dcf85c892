#!/usr/bin/env python3
"""How quickly a UCI engine answers: idle round trips, the first search of a
fresh process, and how long "stop" and "quit" take to end a running search.

Python 3 standard library only. Every figure is wall time measured by this
script with time.monotonic, from the moment a command has been written to the
engine's pipe to the moment the answer line has been read back (or, for
"quit", to the moment the engine has closed its output and exited).

    python3 tools/latency/latency.py --engine build/qel

Start-up: in each of --starts fresh processes, "isready" is sent as soon as
the banner has arrived and "go movetime 50" as soon as "readyok" has come;
the figure is the time from that "go" to its "bestmove".
Idle: --samples "isready" -> "readyok" round trips in one process, each sent
after a random pause of up to 20 ms so that every phase of an idle loop is
hit; and a burst of ten "isready" lines written at once.
Stop and quit: --searches searches of the start position and of a
middlegame ("go infinite", and "go ponder" with clocks), each stopped after a
random 50-400 ms; the figure is the time to "bestmove" ("stop") or to the
engine's exit ("quit").
"""

import argparse
import os
import queue
import random
import shlex
import statistics
import subprocess
import sys
import threading
import time

MIDDLEGAME = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8"


class Engine:
    """One engine process; its output lines are stamped on arrival."""

    def __init__(self, command):
        self.started = time.monotonic()
        self.proc = subprocess.Popen(shlex.split(command), stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, bufsize=0)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        buffer = b""
        while True:
            chunk = os.read(self.proc.stdout.fileno(), 65536)
            now = time.monotonic()
            if not chunk:
                self.lines.put((now, None))
                return
            buffer += chunk
            while b"\n" in buffer:
                line, buffer = buffer.split(b"\n", 1)
                self.lines.put((now, line.decode(errors="replace").rstrip("\r")))

    def send(self, text):
        """Writes the lines and returns the time just after the write."""
        self.proc.stdin.write(text.encode())
        self.proc.stdin.flush()
        return time.monotonic()

    def wait_for(self, prefix, timeout=30.0):
        """The arrival time of the next line starting with prefix; None at exit."""
        deadline = time.monotonic() + timeout
        while True:
            stamp, line = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
            if line is None:
                return None
            if line.startswith(prefix):
                return stamp

    def wait_exit(self, timeout=30.0):
        """The time at which the engine closed its output."""
        deadline = time.monotonic() + timeout
        while True:
            stamp, line = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
            if line is None:
                self.proc.wait(timeout=timeout)
                return stamp

    def close(self):
        if self.proc.poll() is None:
            try:
                self.send("quit\n")
                self.proc.wait(timeout=5)
            except (OSError, subprocess.TimeoutExpired):
                self.proc.kill()
                self.proc.wait()


def ms(seconds):
    return seconds * 1000.0


def describe(name, values):
    values = sorted(values)
    print(f"{name:44s} n={len(values):4d}  median {ms(statistics.median(values)):8.3f} ms"
          f"  max {ms(values[-1]):8.3f} ms")


def first_search(command, starts):
    banner, ready, search = [], [], []
    for _ in range(starts):
        e = Engine(command)
        seen = e.wait_for("")
        banner.append(seen - e.started)
        sent = e.send("isready\n")
        got = e.wait_for("readyok")
        ready.append(got - sent)
        sent = e.send("go movetime 50\n")
        got = e.wait_for("bestmove")
        search.append(got - sent)
        e.close()
    describe("start: process start -> banner", banner)
    describe("start: first isready -> readyok", ready)
    describe("start: then go movetime 50 -> bestmove", search)


def idle(command, samples, rng):
    e = Engine(command)
    e.wait_for("")
    e.send("isready\n")
    e.wait_for("readyok")
    trips = []
    for _ in range(samples):
        time.sleep(rng.uniform(0.0, 0.020))
        sent = e.send("isready\n")
        trips.append(e.wait_for("readyok") - sent)
    describe("idle: isready -> readyok", trips)
    bursts = []
    for _ in range(10):
        time.sleep(rng.uniform(0.0, 0.020))
        sent = e.send("isready\n" * 10)
        last = None
        for _ in range(10):
            last = e.wait_for("readyok")
        bursts.append(last - sent)
    describe("idle: 10 x isready in one write -> 10th", bursts)
    e.close()


def interrupted(command, searches, rng):
    kinds = [
        ("go infinite", "go infinite\n"),
        ("go ponder", "go ponder wtime 60000 btime 60000 winc 1000 binc 1000\n"),
    ]
    for fen_name, position in (("start", "position startpos\n"), ("middlegame", f"position fen {MIDDLEGAME}\n")):
        for kind_name, go in kinds:
            stops = []
            e = Engine(command)
            e.wait_for("")
            e.send("ucinewgame\nisready\n")
            e.wait_for("readyok")
            for _ in range(searches):
                e.send(position + go)
                time.sleep(rng.uniform(0.050, 0.400))
                sent = e.send("stop\n")
                stops.append(e.wait_for("bestmove") - sent)
            e.close()
            describe(f"stop during {kind_name}, {fen_name}", stops)

            quits = []
            for _ in range(max(1, searches // 5)):
                e = Engine(command)
                e.wait_for("")
                e.send("ucinewgame\nisready\n")
                e.wait_for("readyok")
                e.send(position + go)
                time.sleep(rng.uniform(0.050, 0.400))
                sent = e.send("quit\n")
                quits.append(e.wait_exit() - sent)
            describe(f"quit during {kind_name}, {fen_name}", quits)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--engine", required=True, help="engine command line")
    parser.add_argument("--starts", type=int, default=10, help="fresh processes for the start-up figures")
    parser.add_argument("--samples", type=int, default=300, help="idle isready round trips")
    parser.add_argument("--searches", type=int, default=20, help="stopped searches per position and kind")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    first_search(args.engine, args.starts)
    idle(args.engine, args.samples, rng)
    interrupted(args.engine, args.searches, rng)
    return 0


if __name__ == "__main__":
    sys.exit(main())
