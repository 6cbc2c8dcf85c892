#!/usr/bin/env python3
"""Starts an engine again and again on a busy machine and counts the starts
that never print their first line.

A match runner or a GUI restarts the engine for every game, often beside
other work. A start that hangs shows there as a forfeit or a dead engine, so
this loop looks for starts without a banner within --banner-timeout seconds
(default 8), while --loops parallel loops (default 12) keep the processors
busy and, with --memory-threads, a load of random byte writes keeps the
memory system busy as well.

Each loop starts the engines given with --engine in turn, so that two builds
(before and after a change) share exactly the same load; the counts are kept
per engine. A started engine is sent "quit" once its banner has arrived and
must then end within 10 s. With --stacks DIR, the threads of every hung
process are written to DIR with gdb before it is killed.

--cpus and --memory-cpus keep the loops (and so the engines) and the memory
load on processors of their own. Which load finds a rare race soonest depends
on the machine: on one of 15 processors, a lost wake-up at the endgame
tables' barrier showed in about 1 start of 4,000 with two loops on 8
processors and the memory load on the other 7, and in none of 120,000 with
twelve loops and the load sharing the processors.

Standard library only, plus g++ to build the memory load. Example, two
builds side by side, 60,000 starts each:

    python3 tools/startup/start_loop.py --engine /tmp/qel-old --engine build/qel \\
        --starts 60000 --loops 2 --cpus 0-7 --memory-threads 7 --memory-cpus 8-14 \\
        --stacks /tmp/stacks
"""

import argparse
import os
import select
import shlex
import signal
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))


class Counts:
    def __init__(self):
        self.starts = 0
        self.hung = 0       # no banner in time
        self.stuck = 0      # banner, but no exit after quit
        self.failed = 0     # exited without a banner
        self.slowest = 0.0  # longest time to the banner, in seconds


def cpu_list(text):
    """The processors of a list such as 0-7 or 0,2,4-6."""
    cpus = set()
    for part in text.split(","):
        first, _, last = part.partition("-")
        cpus.update(range(int(first), int(last or first) + 1))
    return cpus


def build_memory_load(directory):
    binary = os.path.join(directory, "memory_load")
    subprocess.run(["g++", "-O2", "-std=c++20", "-pthread", os.path.join(HERE, "memory_load.cpp"),
                    "-o", binary], check=True)
    return binary


def write_stacks(pid, path):
    with open(path, "w") as out:
        subprocess.run(["gdb", "-p", str(pid), "-batch", "-ex", "thread apply all bt"],
                       stdout=out, stderr=subprocess.STDOUT, timeout=120)


def start_once(argv, banner_timeout, stacks, label, counts, lock):
    start = time.monotonic()
    proc = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    fd = proc.stdout.fileno()
    got = b""
    deadline = start + banner_timeout
    while b"\n" not in got:
        left = deadline - time.monotonic()
        if left <= 0:
            break
        ready, _, _ = select.select([fd], [], [], left)
        if not ready:
            continue
        chunk = os.read(fd, 4096)
        if not chunk:
            break
        got += chunk
    elapsed = time.monotonic() - start
    outcome = "ok"
    if b"\n" not in got:
        outcome = "failed" if proc.poll() is not None else "hung"
        if outcome == "hung" and stacks:
            path = os.path.join(stacks, f"{label}-{proc.pid}.txt")
            try:
                write_stacks(proc.pid, path)
            except (OSError, subprocess.SubprocessError) as error:
                print(f"could not write the stacks of {proc.pid}: {error}", file=sys.stderr)
        proc.kill()
    else:
        try:
            proc.stdin.write(b"quit\n")
            proc.stdin.flush()
        except BrokenPipeError:
            pass
    try:
        proc.stdin.close()
    except BrokenPipeError:
        pass
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        if outcome == "ok":
            outcome = "stuck"
        proc.kill()
        proc.wait()
    proc.stdout.close()
    with lock:
        counts.starts += 1
        if outcome == "hung":
            counts.hung += 1
        elif outcome == "stuck":
            counts.stuck += 1
        elif outcome == "failed":
            counts.failed += 1
        else:
            counts.slowest = max(counts.slowest, elapsed)
        return outcome


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--engine", action="append", required=True,
                    help="an engine command; give it twice or more to compare builds")
    ap.add_argument("--starts", type=int, default=50000, help="starts of each engine (default 50000)")
    ap.add_argument("--loops", type=int, default=12, help="parallel start loops (default 12)")
    ap.add_argument("--banner-timeout", type=float, default=8.0,
                    help="seconds a start may take to its banner (default 8)")
    ap.add_argument("--memory-threads", type=int, default=0,
                    help="threads of random byte writes beside the loops (default none)")
    ap.add_argument("--memory-mb", type=int, default=512, help="megabytes each of them writes over (default 512)")
    ap.add_argument("--memory-cpus", help="processors for the memory load, such as 8-14")
    ap.add_argument("--cpus", help="processors for the loops and the engines, such as 0-7")
    ap.add_argument("--stacks", help="a directory for the gdb stacks of every hung start")
    args = ap.parse_args()

    engines = [shlex.split(e) for e in args.engine]
    labels = [f"engine{i}" for i in range(len(engines))]
    counts = [Counts() for _ in engines]
    lock = threading.Lock()
    if args.stacks:
        os.makedirs(args.stacks, exist_ok=True)

    load = None
    scratch = tempfile.TemporaryDirectory()
    if args.memory_threads > 0:
        memory_cpus = cpu_list(args.memory_cpus) if args.memory_cpus else None
        load = subprocess.Popen([build_memory_load(scratch.name), str(args.memory_threads), str(args.memory_mb)],
                                preexec_fn=(lambda: os.sched_setaffinity(0, memory_cpus)) if memory_cpus else None)
    if args.cpus:
        # Set before the loop threads exist, so that they and every engine they start inherit it.
        os.sched_setaffinity(0, cpu_list(args.cpus))

    total = args.starts * len(engines)
    issued = [0]

    # The engines take turns by the number of the start, so each is started
    # exactly --starts times whatever the loops' speeds.
    def loop():
        while True:
            with lock:
                if issued[0] >= total:
                    return
                e = issued[0] % len(engines)
                issued[0] += 1
            outcome = start_once(engines[e], args.banner_timeout, args.stacks, labels[e], counts[e], lock)
            if outcome != "ok":
                print(f"{time.strftime('%H:%M:%S')} {args.engine[e]}: {outcome}", flush=True)

    began = time.monotonic()
    loops = [threading.Thread(target=loop, daemon=True) for _ in range(args.loops)]
    try:
        for t in loops:
            t.start()
        last_report = time.monotonic()
        while any(t.is_alive() for t in loops):
            time.sleep(0.5)
            if time.monotonic() - last_report < 30:
                continue
            last_report = time.monotonic()
            with lock:
                done = sum(c.starts for c in counts)
            print(f"{time.strftime('%H:%M:%S')} {done} of {total} starts, "
                  f"load {os.getloadavg()[0]:.1f}", flush=True)
    finally:
        if load:
            load.send_signal(signal.SIGKILL)
            load.wait()
    minutes = (time.monotonic() - began) / 60
    where = f" on processors {args.cpus}" if args.cpus else ""
    print(f"{total} starts in {minutes:.1f} min, {args.loops} loops{where}, "
          f"memory load {args.memory_threads} x {args.memory_mb} MB")
    for name, c in zip(args.engine, counts):
        print(f"{name}: {c.starts} starts, {c.hung} without a banner in {args.banner_timeout:g} s, "
              f"{c.stuck} not ended by quit, {c.failed} ended without a banner; "
              f"slowest banner {c.slowest:.2f} s")
    return 1 if any(c.hung or c.stuck or c.failed for c in counts) else 0


if __name__ == "__main__":
    sys.exit(main())
