#!/usr/bin/env python3
"""A small UCI match runner with its own referee.

The referee keeps the game state itself (move generation, check, castling,
en passant, promotion) and never trusts an engine's word about the position:
every bestmove is checked against its own list of legal moves, and the game
is adjudicated by checkmate, stalemate, threefold repetition, the fifty-move
rule and insufficient material.  The clocks are kept by the runner with
time.monotonic.

Standard library only.  Run with --help for the options, --selftest to check
the move generator against known perft counts.
"""

import argparse
import collections
import json
import math
import os
import queue
import random
import shlex
import subprocess
import sys
import threading
import time

# ---------------------------------------------------------------------------
# Board geometry.  Squares are 0..63, a1 = 0, b1 = 1, ..., h8 = 63.

FILES = "abcdefgh"


def sq_name(s):
    return FILES[s & 7] + str((s >> 3) + 1)


def parse_sq(t):
    return FILES.index(t[0]) + 8 * (int(t[1]) - 1)


def _targets(s, deltas):
    f, r = s & 7, s >> 3
    out = []
    for df, dr in deltas:
        nf, nr = f + df, r + dr
        if 0 <= nf < 8 and 0 <= nr < 8:
            out.append(nr * 8 + nf)
    return tuple(out)


KNIGHT = [_targets(s, [(1, 2), (2, 1), (2, -1), (1, -2), (-1, -2), (-2, -1), (-2, 1), (-1, 2)])
          for s in range(64)]
KING = [_targets(s, [(1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1), (0, -1), (1, -1)])
        for s in range(64)]

ORTHO = [(1, 0), (-1, 0), (0, 1), (0, -1)]
DIAG = [(1, 1), (1, -1), (-1, 1), (-1, -1)]


def _ray(s, df, dr):
    f, r = s & 7, s >> 3
    out = []
    f, r = f + df, r + dr
    while 0 <= f < 8 and 0 <= r < 8:
        out.append(r * 8 + f)
        f, r = f + df, r + dr
    return tuple(out)


ORTHO_RAYS = [tuple(_ray(s, df, dr) for df, dr in ORTHO) for s in range(64)]
DIAG_RAYS = [tuple(_ray(s, df, dr) for df, dr in DIAG) for s in range(64)]

# Squares a pawn of the given colour attacks from s, and the squares from
# which a pawn of that colour attacks s.
PAWN_ATTACKS = {True: [_targets(s, [(-1, 1), (1, 1)]) for s in range(64)],
                False: [_targets(s, [(-1, -1), (1, -1)]) for s in range(64)]}
PAWN_ATTACKERS = {True: [[] for _ in range(64)], False: [[] for _ in range(64)]}
for _c in (True, False):
    for _s in range(64):
        for _t in PAWN_ATTACKS[_c][_s]:
            PAWN_ATTACKERS[_c][_t].append(_s)

START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"

# Castling rights lost when a move starts on or lands on these squares.
CASTLE_LOSS = {0: "Q", 4: "KQ", 7: "K", 56: "q", 60: "kq", 63: "k"}


def is_white(p):
    return p.isupper()


class Position:
    __slots__ = ("b", "white", "castle", "ep", "hm", "fm")

    def __init__(self, fen=START_FEN):
        parts = fen.split()
        rows = parts[0].split("/")
        b = ["."] * 64
        for i, row in enumerate(rows):
            r = 7 - i
            f = 0
            for ch in row:
                if ch.isdigit():
                    f += int(ch)
                else:
                    b[r * 8 + f] = ch
                    f += 1
        self.b = b
        self.white = parts[1] == "w"
        self.castle = "" if parts[2] == "-" else parts[2]
        self.ep = -1 if parts[3] == "-" else parse_sq(parts[3])
        self.hm = int(parts[4]) if len(parts) > 4 else 0
        self.fm = int(parts[5]) if len(parts) > 5 else 1

    def copy(self):
        p = Position.__new__(Position)
        p.b = self.b[:]
        p.white = self.white
        p.castle = self.castle
        p.ep = self.ep
        p.hm = self.hm
        p.fm = self.fm
        return p

    def fen(self):
        rows = []
        for r in range(7, -1, -1):
            row, empty = "", 0
            for f in range(8):
                p = self.b[r * 8 + f]
                if p == ".":
                    empty += 1
                else:
                    if empty:
                        row += str(empty)
                        empty = 0
                    row += p
            if empty:
                row += str(empty)
            rows.append(row)
        return "%s %s %s %s %d %d" % ("/".join(rows), "w" if self.white else "b",
                                      self.castle or "-",
                                      sq_name(self.ep) if self.ep >= 0 else "-",
                                      self.hm, self.fm)

    # -- attacks ------------------------------------------------------------

    def attacked(self, s, by_white):
        b = self.b
        if by_white:
            pawn, knight, king, bish, rook, queen = "P", "N", "K", "B", "R", "Q"
        else:
            pawn, knight, king, bish, rook, queen = "p", "n", "k", "b", "r", "q"
        for t in PAWN_ATTACKERS[by_white][s]:
            if b[t] == pawn:
                return True
        for t in KNIGHT[s]:
            if b[t] == knight:
                return True
        for t in KING[s]:
            if b[t] == king:
                return True
        for ray in ORTHO_RAYS[s]:
            for t in ray:
                p = b[t]
                if p != ".":
                    if p == rook or p == queen:
                        return True
                    break
        for ray in DIAG_RAYS[s]:
            for t in ray:
                p = b[t]
                if p != ".":
                    if p == bish or p == queen:
                        return True
                    break
        return False

    def king_sq(self, white):
        return self.b.index("K" if white else "k")

    def in_check(self):
        return self.attacked(self.king_sq(self.white), not self.white)

    # -- move generation ----------------------------------------------------
    # A move is a tuple (from, to, promotion) with promotion in "nbrq" or "".

    def pseudo_moves(self):
        b = self.b
        w = self.white
        out = []
        own = str.isupper if w else str.islower
        for s in range(64):
            p = b[s]
            if p == "." or not own(p):
                continue
            k = p.upper()
            if k == "P":
                fwd = 8 if w else -8
                last = 7 if w else 0
                home = 1 if w else 6
                t = s + fwd
                if 0 <= t < 64 and b[t] == ".":
                    if t >> 3 == last:
                        for pr in "qrbn":
                            out.append((s, t, pr))
                    else:
                        out.append((s, t, ""))
                        t2 = t + fwd
                        if s >> 3 == home and b[t2] == ".":
                            out.append((s, t2, ""))
                for t in PAWN_ATTACKS[w][s]:
                    q = b[t]
                    if (q != "." and own(q) is False) or t == self.ep:
                        if t >> 3 == last:
                            for pr in "qrbn":
                                out.append((s, t, pr))
                        else:
                            out.append((s, t, ""))
            elif k == "N" or k == "K":
                for t in (KNIGHT[s] if k == "N" else KING[s]):
                    q = b[t]
                    if q == "." or not own(q):
                        out.append((s, t, ""))
            else:
                rays = ()
                if k in "RQ":
                    rays += ORTHO_RAYS[s]
                if k in "BQ":
                    rays += DIAG_RAYS[s]
                for ray in rays:
                    for t in ray:
                        q = b[t]
                        if q == ".":
                            out.append((s, t, ""))
                        else:
                            if not own(q):
                                out.append((s, t, ""))
                            break
        # Castling: the king may not be in check, nor pass over or land on an
        # attacked square; the squares between king and rook must be empty.
        c = self.castle
        if c:
            if w:
                if "K" in c and b[4] == "K" and b[7] == "R" and b[5] == "." and b[6] == "." \
                        and not self.attacked(4, False) and not self.attacked(5, False) \
                        and not self.attacked(6, False):
                    out.append((4, 6, ""))
                if "Q" in c and b[4] == "K" and b[0] == "R" and b[1] == "." and b[2] == "." \
                        and b[3] == "." and not self.attacked(4, False) \
                        and not self.attacked(3, False) and not self.attacked(2, False):
                    out.append((4, 2, ""))
            else:
                if "k" in c and b[60] == "k" and b[63] == "r" and b[61] == "." and b[62] == "." \
                        and not self.attacked(60, True) and not self.attacked(61, True) \
                        and not self.attacked(62, True):
                    out.append((60, 62, ""))
                if "q" in c and b[60] == "k" and b[56] == "r" and b[57] == "." and b[58] == "." \
                        and b[59] == "." and not self.attacked(60, True) \
                        and not self.attacked(59, True) and not self.attacked(58, True):
                    out.append((60, 58, ""))
        return out

    def make(self, m):
        fr, to, pr = m
        p = self.copy()
        b = p.b
        piece = b[fr]
        captured = b[to]
        kind = piece.upper()
        b[fr] = "."
        if kind == "P" and to == self.ep and captured == ".":
            # En passant: the captured pawn stands behind the target square.
            b[to + (-8 if self.white else 8)] = "."
            captured = "p"
        b[to] = (pr.upper() if self.white else pr) if pr else piece
        if kind == "K" and abs(to - fr) == 2:
            if to == fr + 2:
                b[fr + 1], b[fr + 3] = b[fr + 3], "."
            else:
                b[fr - 1], b[fr - 4] = b[fr - 4], "."
        if p.castle:
            for s in (fr, to):
                lost = CASTLE_LOSS.get(s)
                if lost:
                    p.castle = "".join(ch for ch in p.castle if ch not in lost)
        p.ep = (fr + to) // 2 if kind == "P" and abs(to - fr) == 16 else -1
        p.hm = 0 if (kind == "P" or captured != ".") else self.hm + 1
        if not self.white:
            p.fm += 1
        p.white = not self.white
        return p

    def legal_moves(self):
        out = []
        for m in self.pseudo_moves():
            n = self.make(m)
            if not n.attacked(n.king_sq(self.white), n.white):
                out.append(m)
        return out

    # -- adjudication helpers -----------------------------------------------

    def repetition_key(self):
        """The position for repetition purposes: pieces, side to move,
        castling rights, and the en passant square only when an en passant
        capture is actually legal."""
        ep = -1
        if self.ep >= 0:
            for m in self.legal_moves():
                if m[1] == self.ep and self.b[m[0]].upper() == "P":
                    ep = self.ep
                    break
        return ("".join(self.b), self.white, "".join(sorted(self.castle)), ep)

    def insufficient_material(self):
        """K vs K and K + one minor piece vs K."""
        others = [p for p in self.b if p != "." and p not in "Kk"]
        if not others:
            return True
        return len(others) == 1 and others[0] in "NBnb"


def move_uci(m):
    return sq_name(m[0]) + sq_name(m[1]) + m[2]


def perft(pos, depth):
    if depth == 0:
        return 1
    moves = pos.legal_moves()
    if depth == 1:
        return len(moves)
    return sum(perft(pos.make(m), depth - 1) for m in moves)


# ---------------------------------------------------------------------------
# Self-test.

def default_epd():
    # The perft suite the engine's own tests use, found from this script's
    # place in the repository so that the self-test runs from any directory.
    here = os.path.dirname(os.path.abspath(__file__))
    return os.path.normpath(os.path.join(here, "..", "..", "tests", "data", "perft-standard.epd"))


def play_uci(pos, moves):
    for u in moves.split():
        legal = {move_uci(m): m for m in pos.legal_moves()}
        pos = pos.make(legal[u])
    return pos


def selftest(epd_path):
    failures = 0
    checks = []
    if not epd_path or not os.path.exists(epd_path):
        print(f"selftest: perft file {epd_path} not found (give --epd)", file=sys.stderr)
        return 2
    with open(epd_path) as f:
        for line in f:
            line = line.strip()
            if not line:
                continue
            fields = [x.strip() for x in line.split(";")]
            fen = fields[0]
            counts = {}
            name = fen
            for fld in fields[1:]:
                if fld.startswith("D"):
                    d, n = fld[1:].split()
                    counts[int(d)] = int(n)
                elif fld.startswith("id"):
                    name = fld[2:].strip().strip('"')
            depths = [3]
            if fen.split()[0] == START_FEN.split()[0]:
                depths.append(4)
            for d in depths:
                if d in counts:
                    checks.append((name, fen, d, counts[d]))
    for name, fen, d, want in checks:
        t = time.monotonic()
        got = perft(Position(fen), d)
        ok = got == want
        failures += not ok
        print("perft %-22s depth %d: %9d  expected %9d  %s  (%.1fs)"
              % (name, d, got, want, "ok" if ok else "FAIL", time.monotonic() - t))

    # Adjudication rules on small hand-made cases.
    def rule(name, cond):
        nonlocal failures
        failures += not cond
        print("rule  %-44s %s" % (name, "ok" if cond else "FAIL"))

    p = play_uci(Position(), "f2f3 e7e5 g2g4 d8h4")
    rule("fool's mate is checkmate", p.in_check() and not p.legal_moves())
    p = Position("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1")
    rule("stalemate recognised", not p.in_check() and not p.legal_moves())
    rule("K vs K insufficient", Position("8/8/8/4k3/8/8/8/4K3 w - - 0 1").insufficient_material())
    rule("K+N vs K insufficient", Position("8/8/8/4k3/8/8/8/3NK3 w - - 0 1").insufficient_material())
    rule("K+B vs K insufficient", Position("8/8/8/4k3/8/8/8/3bK3 w - - 0 1").insufficient_material())
    rule("K+R vs K sufficient", not Position("8/8/8/4k3/8/8/8/3RK3 w - - 0 1").insufficient_material())
    rule("K+P vs K sufficient", not Position("8/8/8/4k3/8/8/4P3/4K3 w - - 0 1").insufficient_material())
    # Knight shuffle: the start position appears a third time after 8 plies.
    p = Position()
    keys = collections.Counter([p.repetition_key()])
    for u in "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8".split():
        p = play_uci(p, u)
        keys[p.repetition_key()] += 1
    rule("threefold repetition after knight shuffle", keys[p.repetition_key()] == 3)
    # An en passant square that cannot be used does not make the position new.
    a = play_uci(Position(), "e2e4")
    b = Position("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1")
    rule("unusable ep square ignored for repetition", a.repetition_key() == b.repetition_key())
    c = Position("rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3")
    d = Position("rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 3")
    rule("usable ep square kept for repetition", c.repetition_key() != d.repetition_key())
    p = Position("8/8/8/4k3/8/8/8/R3K3 w - - 99 80")
    p = play_uci(p, "a1a2")
    rule("halfmove clock reaches 100", p.hm == 100)
    p = play_uci(Position("4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1"), "e1g1")
    rule("castling moves the rook", p.b[5] == "R" and p.b[6] == "K" and p.b[7] == ".")
    p = play_uci(Position("4k3/1P6/8/8/8/8/8/4K3 w - - 0 1"), "b7b8n")
    rule("underpromotion", p.b[57] == "N")
    print("selftest: %s" % ("PASSED" if failures == 0 else "%d FAILED" % failures))
    return 0 if failures == 0 else 1


# ---------------------------------------------------------------------------
# Engine process.

class EngineDied(Exception):
    pass


class Engine:
    TAIL = 400

    def __init__(self, cmd, name, options):
        self.cmd = cmd
        self.name = name
        self.options = options
        self.proc = None

    def start(self):
        self.q = queue.Queue()
        self.tail = collections.deque(maxlen=self.TAIL)
        self.tail_lock = threading.Lock()
        self.proc = subprocess.Popen(self.cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True, bufsize=1,
                                     errors="replace")
        threading.Thread(target=self._reader, args=(self.proc.stdout, True), daemon=True).start()
        threading.Thread(target=self._reader, args=(self.proc.stderr, False), daemon=True).start()
        self.send("uci")
        self.wait_for("uciok", time.monotonic() + 15)
        for k, v in self.options:
            self.send("setoption name %s value %s" % (k, v))
        self.sync(15)

    def _reader(self, stream, is_stdout):
        for line in stream:
            line = line.rstrip("\r\n")
            now = time.monotonic()
            with self.tail_lock:
                self.tail.append("%.3f %s%s" % (now, "" if is_stdout else "[stderr] ", line))
            if is_stdout:
                self.q.put((now, line))
        if is_stdout:
            self.q.put((time.monotonic(), None))

    def alive(self):
        return self.proc is not None and self.proc.poll() is None

    def send(self, s):
        with self.tail_lock:
            self.tail.append("%.3f >> %s" % (time.monotonic(), s))
        try:
            self.proc.stdin.write(s + "\n")
            self.proc.stdin.flush()
        except (BrokenPipeError, OSError, ValueError):
            raise EngineDied("write failed")

    def read(self, deadline):
        """Next stdout line as (arrival time, text); None on time-out;
        raises EngineDied on end of output."""
        remaining = deadline - time.monotonic()
        if remaining <= 0:
            try:
                item = self.q.get_nowait()
            except queue.Empty:
                return None
        else:
            try:
                item = self.q.get(timeout=remaining)
            except queue.Empty:
                return None
        if item[1] is None:
            self.q.put(item)  # keep the end marker for later reads
            raise EngineDied("end of output")
        return item

    def wait_for(self, token, deadline, since=0.0):
        while True:
            item = self.read(deadline)
            if item is None:
                raise TimeoutError("no '%s' from %s" % (token, self.name))
            t, line = item
            if t >= since and line.split()[:1] == [token.split()[0]]:
                return t, line

    def sync(self, timeout):
        self.send("isready")
        self.wait_for("readyok", time.monotonic() + timeout)

    def last_lines(self, n=20):
        """The last lines exchanged, always back to the last command sent
        (long "info" runs would otherwise hide it), stamped with seconds on
        the runner's monotonic clock."""
        with self.tail_lock:
            lines = list(self.tail)
        start = max(0, len(lines) - n)
        for i in range(len(lines) - 1, -1, -1):
            if " >> " in lines[i]:
                start = min(start, max(0, i - 4))
                break
        return lines[start:]

    def exit_status(self):
        if self.proc is None:
            return None
        try:
            return self.proc.wait(timeout=0.5)
        except subprocess.TimeoutExpired:
            return None

    def stop(self):
        if self.proc is None:
            return
        if self.proc.poll() is None:
            try:
                self.proc.stdin.write("quit\n")
                self.proc.stdin.flush()
            except (BrokenPipeError, OSError, ValueError):
                pass
            try:
                self.proc.wait(timeout=2)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc = None


# ---------------------------------------------------------------------------
# Playing games.

FAILURE_KINDS = ("time forfeit", "illegal move", "crash", "no answer")
ALL_KINDS = ("mate", "stalemate", "repetition", "fifty moves", "material") + FAILURE_KINDS


def make_opening(seed, pair, plies):
    rng = random.Random("%s/%d" % (seed, pair))
    while True:
        pos = Position()
        moves = []
        ok = True
        for _ in range(plies):
            legal = pos.legal_moves()
            if not legal:
                ok = False
                break
            m = rng.choice(legal)
            moves.append(move_uci(m))
            pos = pos.make(m)
        if ok and pos.legal_moves():
            return moves


def adjudicate(pos, counts):
    if not pos.legal_moves():
        if pos.in_check():
            return ("0-1" if pos.white else "1-0"), "mate"
        return "1/2-1/2", "stalemate"
    if pos.insufficient_material():
        return "1/2-1/2", "material"
    if counts[pos.repetition_key()] >= 3:
        return "1/2-1/2", "repetition"
    if pos.hm >= 100:
        return "1/2-1/2", "fifty moves"
    return None


def play_game(white, black, opening, args):
    """Plays one game; returns (result, termination, moves, failure detail)."""
    pos = Position()
    counts = collections.Counter([pos.repetition_key()])
    moves = []
    for u in opening:
        legal = {move_uci(m): m for m in pos.legal_moves()}
        pos = pos.make(legal[u])
        moves.append(u)
        counts[pos.repetition_key()] += 1
    clock = {True: args.base, False: args.base}
    stats = args._stats  # per-game: lowest clock after a move, longest think
    stats["min_left"], stats["max_think"] = args.base, 0.0
    stats["times"] = []  # (elapsed, clock left after the move) per engine move
    inc_ms = int(round(args.inc * 1000))

    def lose(kind, eng, detail):
        res = "0-1" if pos.white else "1-0"
        d = {"kind": kind, "engine": eng.name, "side": "white" if pos.white else "black",
             "fen": pos.fen(), "moves": list(moves), "detail": detail,
             "clock_left_ms": int(clock[pos.white] * 1000)}
        if kind in ("crash", "no answer"):
            d["exit_status"] = eng.exit_status()
        d["last_output"] = eng.last_lines()
        if kind in ("crash", "no answer", "illegal move"):
            eng.needs_restart = True
        return res, kind, moves, d

    for eng in (white, black):
        try:
            eng.send("ucinewgame")
            eng.sync(10)
        except EngineDied as e:
            return lose_at_start(eng, white, pos, moves, "crash", str(e))
        except TimeoutError as e:
            return lose_at_start(eng, white, pos, moves, "no answer", str(e))

    while True:
        r = adjudicate(pos, counts)
        if r:
            return r[0], r[1], moves, None
        eng = white if pos.white else black
        left = clock[pos.white]
        try:
            # Lines that arrived before this position was sent belong to the
            # previous search (e.g. a trailing "info"); anything after it is
            # this move's.  The clock starts just before "go" is written, so
            # a reply can never be stamped earlier than the start of its clock.
            t_pos = time.monotonic()
            eng.send("position startpos" + (" moves " + " ".join(moves) if moves else ""))
            t0 = time.monotonic()
            eng.send("go wtime %d btime %d winc %d binc %d"
                     % (max(1, int(clock[True] * 1000)), max(1, int(clock[False] * 1000)),
                        inc_ms, inc_ms))
            deadline = t0 + left + args.grace
            stale = []
            while True:
                item = eng.read(deadline)
                if item is None:
                    return lose("no answer", eng, "no bestmove within clock %.3fs + %.1fs%s"
                                % (left, args.grace,
                                   "; ignored earlier bestmove(s): " + "; ".join(stale)
                                   if stale else ""))
                t, line = item
                if line.split()[:1] == ["bestmove"]:
                    if t >= t_pos:
                        break
                    stale.append("%r %.3fs before the position was sent" % (line, t_pos - t))
        except EngineDied as e:
            return lose("crash", eng, "engine output ended (%s)" % e)
        elapsed = t - t0
        toks = line.split()
        legal = {move_uci(m): m for m in pos.legal_moves()}
        if len(toks) < 2 or toks[1] not in legal:
            return lose("illegal move", eng, "answer %r; legal: %s"
                        % (line, " ".join(sorted(legal))))
        if elapsed > left + args.tolerance:
            return lose("time forfeit", eng, "used %.3fs with %.3fs on the clock (answer %r)"
                        % (elapsed, left, line))
        clock[pos.white] = left - elapsed + args.inc
        stats["min_left"] = min(stats["min_left"], left - elapsed)
        stats["max_think"] = max(stats["max_think"], elapsed)
        stats["times"].append((round(elapsed, 4), round(left - elapsed, 4)))
        pos = pos.make(legal[toks[1]])
        moves.append(toks[1])
        counts[pos.repetition_key()] += 1


def lose_at_start(eng, white, pos, moves, kind, detail):
    res = "0-1" if eng is white else "1-0"
    eng.needs_restart = True
    d = {"kind": kind, "engine": eng.name, "side": "white" if eng is white else "black",
         "fen": pos.fen(), "moves": list(moves), "detail": "before the first move: " + detail,
         "exit_status": eng.exit_status(), "last_output": eng.last_lines()}
    return res, kind, moves, d


class Match:
    def __init__(self, args):
        self.args = args
        self.lock = threading.Lock()
        self.results = []
        self.next_game = 0

    def take(self):
        with self.lock:
            if self.next_game >= self.args.games:
                return None
            g = self.next_game
            self.next_game += 1
            return g

    def worker(self):
        a = self.args
        engines = [Engine(a.engine_cmds[0], "A", a.options + a.options_a),
                   Engine(a.engine_cmds[1], "B", a.options + a.options_b)]
        for e in engines:
            e.needs_restart = True
        try:
            while True:
                g = self.take()
                if g is None:
                    return
                self.run_one(g, engines)
        finally:
            for e in engines:
                try:
                    e.stop()
                except Exception:
                    pass

    def game_args(self, a):
        # Each worker thread keeps its own per-game statistics.
        ns = argparse.Namespace(**vars(a))
        ns._stats = {}
        return ns

    def run_one(self, g, engines):
        a = self.args
        pair = g // 2
        opening = make_opening(a.seed, pair, a.opening_plies)
        eng_a, eng_b = engines
        white, black = (eng_a, eng_b) if g % 2 == 0 else (eng_b, eng_a)
        start_fail = None
        for e in (white, black):
            if e.needs_restart or not e.alive():
                try:
                    e.stop()
                except Exception:
                    e.proc = None
                try:
                    e.start()
                    e.needs_restart = False
                except (EngineDied, TimeoutError, OSError) as ex:
                    kind = "no answer" if isinstance(ex, TimeoutError) else "crash"
                    start_fail = lose_at_start(e, white, Position(), [], kind,
                                               "engine start: %s" % ex)
                    break
        t = time.monotonic()
        ga = self.game_args(a)
        if start_fail:
            res, kind, moves, fail = start_fail
        else:
            res, kind, moves, fail = play_game(white, black, opening, ga)
        rec = {"game": g + 1, "white": white.name, "black": black.name, "result": res,
               "termination": kind, "opening": opening, "plies": len(moves),
               "moves": moves, "seconds": round(time.monotonic() - t, 1)}
        if not start_fail:
            rec["min_clock_left"] = round(ga._stats.get("min_left", a.base), 3)
            rec["max_think"] = round(ga._stats.get("max_think", 0.0), 3)
            rec["move_times"] = ga._stats.get("times", [])
        if fail:
            rec["failure"] = fail
        with self.lock:
            self.results.append(rec)
            n = len(self.results)
            print("game %3d (%d/%d) %s-%s  %-7s %-12s %3d plies  opening %s"
                  % (g + 1, n, a.games, white.name, black.name, res, kind, len(moves),
                     " ".join(opening)), flush=True)
            if fail:
                print_failure(rec)
            if a.log:
                with open(a.log, "a") as f:
                    f.write(json.dumps(rec) + "\n")

    def run(self):
        threads = [threading.Thread(target=self.worker, daemon=True)
                   for _ in range(min(self.args.concurrency, self.args.games))]
        for t in threads:
            t.start()
        for t in threads:
            t.join()


def print_failure(rec):
    f = rec["failure"]
    print("  FAILURE in game %d: %s by %s (%s)" % (rec["game"], f["kind"], f["engine"], f["side"]))
    print("    detail: %s" % f["detail"])
    print("    fen:    %s" % f["fen"])
    print("    moves:  %s" % (" ".join(f["moves"]) or "(none)"))
    if "exit_status" in f:
        print("    exit status: %s" % f["exit_status"])
    print("    engine's last lines:")
    for line in f["last_output"]:
        print("      " + line)


def elo_difference(w, d, l):
    """A's Elo difference to B from its wins, draws and losses, with the half
    width of its 95 % confidence interval (from the spread of the game
    scores). None where the score is 0 % or 100 % and no finite value exists."""
    n = w + d + l
    if n == 0:
        return None
    s = (w + 0.5 * d) / n

    def elo(p):
        if p <= 0.0 or p >= 1.0:
            return None
        return -400.0 * math.log10(1.0 / p - 1.0)

    centre = elo(s)
    if centre is None:
        return None
    var = (w * (1.0 - s) ** 2 + d * (0.5 - s) ** 2 + l * s ** 2) / n
    half = 1.96 * math.sqrt(var / n)
    lo, hi = elo(s - half), elo(s + half)
    err = (hi - lo) / 2.0 if lo is not None and hi is not None else float("inf")
    return centre + 0.0, err  # no "-0.0" for an even score


def summary(results, args):
    score = {"W": 0, "D": 0, "L": 0}
    by_colour = {"white": collections.Counter(), "black": collections.Counter()}
    kinds = collections.Counter()
    for r in results:
        kinds[r["termination"]] += 1
        a_white = r["white"] == "A"
        if r["result"] == "1/2-1/2":
            k = "D"
        elif (r["result"] == "1-0") == a_white:
            k = "W"
        else:
            k = "L"
        score[k] += 1
        by_colour["white"][r["result"]] += 1
    n = len(results)
    print()
    print("=" * 70)
    print("Summary: %d games, tc %g+%g s, engine A = %s, engine B = %s"
          % (n, args.base, args.inc, " ".join(args.engine_cmds[0]), " ".join(args.engine_cmds[1])))
    pts = score["W"] + 0.5 * score["D"]
    print("  A vs B: +%d =%d -%d   score %.1f/%d (%.1f%%)"
          % (score["W"], score["D"], score["L"], pts, n, 100.0 * pts / n if n else 0))
    diff = elo_difference(score["W"], score["D"], score["L"])
    if diff is None:
        print("  Elo difference A - B: n/a (score 0%, 100% or no games)")
    else:
        print("  Elo difference A - B: %+.1f +/- %.1f (95%%)" % diff)
    c = by_colour["white"]
    print("  by colour: white wins %d, draws %d, black wins %d"
          % (c["1-0"], c["1/2-1/2"], c["0-1"]))
    print("  terminations:")
    for k in ALL_KINDS:
        print("    %-13s %d" % (k, kinds[k]))
    plies = [r["plies"] for r in results]
    if plies:
        print("  game length: mean %.1f plies, min %d, max %d"
              % (sum(plies) / len(plies), min(plies), max(plies)))
    lows = [r for r in results if "min_clock_left" in r]
    if lows:
        low = min(lows, key=lambda r: r["min_clock_left"])
        think = max(lows, key=lambda r: r["max_think"])
        print("  clock: lowest left after a move %.3f s (game %d), longest think %.3f s (game %d)"
              % (low["min_clock_left"], low["game"], think["max_think"], think["game"]))
    fails = [r for r in sorted(results, key=lambda r: r["game"]) if "failure" in r]
    if fails:
        print("  FAILURES (%d):" % len(fails))
        for r in fails:
            print_failure(r)
    else:
        print("  no failures (no time forfeit, illegal move, crash or no answer)")
    return 1 if fails else 0


def parse_tc(s):
    if "+" in s:
        b, i = s.split("+", 1)
        return float(b), float(i)
    return float(s), 0.0


def main(argv=None):
    ap = argparse.ArgumentParser(description="UCI match runner with its own referee")
    ap.add_argument("--engine", action="append", default=[],
                    help="engine command (give once for self-play, twice for two engines)")
    ap.add_argument("--games", type=int, default=120)
    ap.add_argument("--concurrency", type=int, default=6)
    ap.add_argument("--tc", default="2+0.05", help="base+increment in seconds, e.g. 2+0.05")
    ap.add_argument("--tolerance", type=float, default=0.1,
                    help="seconds a side may exceed its clock before losing on time")
    ap.add_argument("--grace", type=float, default=2.0,
                    help="seconds past the clock after which a silent engine has not answered")
    ap.add_argument("--opening-plies", type=int, default=6,
                    help="random legal plies played by the referee before each pair")
    ap.add_argument("--seed", default="1")
    ap.add_argument("--option", action="append", default=[], metavar="NAME=VALUE",
                    help="UCI option sent to both engines")
    ap.add_argument("--option-a", action="append", default=[], metavar="NAME=VALUE",
                    help="UCI option sent to engine A only")
    ap.add_argument("--option-b", action="append", default=[], metavar="NAME=VALUE",
                    help="UCI option sent to engine B only")
    ap.add_argument("--log", help="append one JSON line per game to this file")
    ap.add_argument("--selftest", action="store_true", help="check the referee and exit")
    ap.add_argument("--epd", default=None, help="perft EPD file for --selftest")
    args = ap.parse_args(argv)

    if args.selftest:
        return selftest(args.epd or default_epd())
    if not args.engine:
        ap.error("--engine is required")
    if len(args.engine) > 2:
        ap.error("at most two --engine")
    cmds = [shlex.split(e) for e in args.engine]
    if len(cmds) == 1:
        cmds.append(list(cmds[0]))
    args.engine_cmds = cmds
    args.base, args.inc = parse_tc(args.tc)
    def pairs(given):
        return [tuple(part.strip() for part in o.partition("=")[::2]) for o in given]
    args.options = pairs(args.option)
    args.options_a = pairs(args.option_a)
    args.options_b = pairs(args.option_b)
    m = Match(args)
    t = time.monotonic()
    m.run()
    rc = summary(m.results, args)
    print("  wall time %.0f s" % (time.monotonic() - t))
    return rc


if __name__ == "__main__":
    sys.exit(main())
