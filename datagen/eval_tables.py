#!/usr/bin/env python3
"""Produces data/eval_weights.inc: the 128 default evaluation weights and the
constant shape tables the evaluation derives its numbers from.

The numbers are read from datagen/eval_weights.txt (the weight pairs, the
pawn-structure, passer, outpost and threat shapes, the piece-square grids and
the king wing grid), so that none of them is typed into the generated file by
hand. Run from the repository root:

    python3 datagen/eval_tables.py datagen/eval_weights.txt > data/eval_weights.inc

The input is a list of tables, each headed by a line "[name]" and made of rows
"label: value, value, ...". A '#' starts a comment that runs to the end of the
line. The script checks every table it reads (64 pairs, 8 values per file
shape, 8 x 8 grids, the labels of the rows in their order) and stops with a
message naming the file and line when the input does not have that shape.
"""

import re
import sys


def fail(message):
    sys.stderr.write("eval_tables.py: " + message + "\n")
    sys.exit(1)


class Table:
    """The rows of one "[name]" table: their labels, values and line numbers."""

    def __init__(self, name, line_number):
        self.name = name
        self.line_number = line_number
        self.rows = []  # (label, values, line number)


def read_tables(path):
    """Returns the tables of the input by name, each with its rows in order."""
    try:
        with open(path, encoding="utf-8") as handle:
            lines = handle.read().splitlines()
    except OSError as error:
        fail("cannot read %s: %s" % (path, error.strerror))
    tables = {}
    current = None
    for number, raw in enumerate(lines, 1):
        where = "%s:%d" % (path, number)
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        heading = re.fullmatch(r"\[([a-z_]+)\]", line)
        if heading:
            name = heading.group(1)
            if name in tables:
                fail("%s: table [%s] given twice" % (where, name))
            current = tables[name] = Table(name, number)
            continue
        if current is None:
            fail("%s: a row before the first [table] heading" % where)
        label, colon, body = line.partition(":")
        label = label.strip()
        if not colon or not re.fullmatch(r"[a-z_]+|\d+", label):
            fail("%s: expected 'label: value, value, ...', found '%s'" % (where, raw.strip()))
        values = []
        for cell in body.split(","):
            cell = cell.strip()
            if not re.fullmatch(r"-?\d+", cell):
                fail("%s: '%s' is not an integer" % (where, cell))
            values.append(int(cell))
        current.rows.append((label, values, number))
    return tables


def rows_of(tables, name, labels, count):
    """The values of table `name` by row label, checked to hold exactly the
    rows `labels` in that order, each with `count` values."""
    if name not in tables:
        fail("no table [%s]" % name)
    table = tables[name]
    labels = list(labels)
    for i in range(max(len(labels), len(table.rows))):
        if i >= len(table.rows):
            fail("table [%s] (line %d) ends before its row %s" % (name, table.line_number, labels[i]))
        label, _, number = table.rows[i]
        if i >= len(labels):
            fail("table [%s] has a row %s (line %d) after its last row %s"
                 % (name, label, number, labels[-1]))
        if label != labels[i]:
            fail("table [%s] needs its row %s where line %d gives row %s"
                 % (name, labels[i], number, label))
    for label, values, number in table.rows:
        if len(values) != count:
            fail("table [%s] row %s (line %d) needs %d values, has %d"
                 % (name, label, number, count, len(values)))
    return {label: values for label, values, _ in table.rows}


def read_pairs(tables):
    """The 64 (middlegame, endgame) pairs "p: mg, eg" for p = 0..63, flattened."""
    rows = rows_of(tables, "pairs", [str(p) for p in range(64)], 2)
    flat = []
    for pair in range(64):
        flat.extend(rows[str(pair)])
    return flat


def read_grid(tables, name, columns):
    """A grid of rank rows from 8 down to 1, `columns` values each; the result
    is indexed by rank 1..8."""
    rows = rows_of(tables, name, [str(rank) for rank in range(8, 0, -1)], columns)
    return {rank: rows[str(rank)] for rank in range(1, 9)}


def half_grid_to_squares(rows, offset):
    """Expands files a-d (columns offset..offset+3) to the full board, files
    e-h mirroring d-a; the result is indexed by square a1 = 0 .. h8 = 63."""
    board = []
    for rank in range(1, 9):
        half = rows[rank][offset:offset + 4]
        board.extend(half + half[::-1])
    return board


def c_array(values, per_line=16, indent="    "):
    out = []
    for i in range(0, len(values), per_line):
        out.append(indent + ", ".join("%d" % v for v in values[i:i + per_line]) + ",")
    return "\n".join(out)


def nested(values, dims, per_line, depth):
    """The initializer of one array level, with braces around each sub-array."""
    indent = "    " * (depth + 1)
    if len(dims) == 1:
        return c_array(values, per_line, indent)
    size = len(values) // dims[0]
    parts = []
    for i in range(dims[0]):
        inner = nested(values[i * size:(i + 1) * size], dims[1:], per_line, depth + 1)
        parts.append(indent + "{\n" + inner + "\n" + indent + "},")
    return "\n".join(parts)


def emit(name, ctype, dims, values, per_line=16):
    total = 1
    for d in dims:
        total *= d
    if total != len(values):
        fail("%s needs %d values, has %d" % (name, total, len(values)))
    text = "inline constexpr %s %s%s = {\n" % (ctype, name, "".join("[%d]" % d for d in dims))
    text += nested(values, dims, per_line, 0) + "\n};\n"
    return text


# The pawn-structure shapes by file, in the order of the generated file.
FILE_SHAPES = ("doubled", "doubled_isolated", "isolated_unopposed", "isolated_opposed",
               "backward_unopposed", "backward_opposed", "connected", "blocked_home")

# The rows of the passer table and the arrays they become.
PASSER_SHAPES = (("rank_mg", "SHAPE_PASSED_RANK_MG"), ("rank_eg", "SHAPE_PASSED_RANK_EG"),
                 ("enemy_king", "SHAPE_PASSED_ENEMY_KING"), ("own_king", "SHAPE_PASSED_OWN_KING"),
                 ("free_defended", "SHAPE_PASSED_FREE_DEFENDED"), ("free", "SHAPE_PASSED_FREE"),
                 ("contested", "SHAPE_PASSED_CONTESTED"), ("covered", "SHAPE_PASSED_COVERED"),
                 ("side_by_side", "SHAPE_PASSED_SIDE"), ("defended", "SHAPE_PASSED_DEFENDED"))

# Attackers and victims of the threat shape, in their order.
PIECES_THREATENED = ("knight", "bishop", "rook", "queen")


def main():
    if len(sys.argv) != 2:
        fail("usage: eval_tables.py datagen/eval_weights.txt > data/eval_weights.inc")
    tables = read_tables(sys.argv[1])

    weights = read_pairs(tables)
    file_shapes = {}
    for shape in FILE_SHAPES:
        rows = rows_of(tables, shape, ["mg", "eg"], 8)
        file_shapes[shape] = (rows["mg"], rows["eg"])
    islands = rows_of(tables, "islands", ["mg", "eg"], 5)
    passer = rows_of(tables, "passed", [key for key, _ in PASSER_SHAPES], 8)
    knight_outpost = rows_of(tables, "knight_outpost", ["rank", "file"], 8)
    bishop_outpost = rows_of(tables, "bishop_outpost", ["rank", "file"], 8)
    threat_rows = rows_of(tables, "threat", PIECES_THREATENED, 4)
    threat = [threat_rows[name] for name in PIECES_THREATENED]

    piece_grids = {}
    for piece in ("Pawn", "Knight", "Bishop", "Rook", "Queen"):
        rows = read_grid(tables, piece.lower(), 8)
        piece_grids[piece] = (half_grid_to_squares(rows, 0), half_grid_to_squares(rows, 4))
    king_rows = read_grid(tables, "king", 4)
    piece_grids["King"] = ([0] * 64, half_grid_to_squares(king_rows, 0))
    wing_rows = read_grid(tables, "king_wing", 8)
    wing = []
    for rank in range(1, 9):
        wing.extend(wing_rows[rank])

    # A table the script does not know is most likely a misspelt name, whose
    # values would otherwise be dropped without a word.
    known = {"pairs", "islands", "passed", "knight_outpost", "bishop_outpost", "threat",
             "pawn", "knight", "bishop", "rook", "queen", "king", "king_wing"} | set(FILE_SHAPES)
    for name, table in tables.items():
        if name not in known:
            fail("unknown table [%s] (line %d)" % (name, table.line_number))

    out = []
    out.append("// Default evaluation weights and the constant shape tables they are scaled by.")
    out.append("// Generated by datagen/eval_tables.py from datagen/eval_weights.txt; do not edit by hand.")
    out.append("// Regenerate from the repository root with:")
    out.append("//   python3 datagen/eval_tables.py datagen/eval_weights.txt > data/eval_weights.inc")
    out.append("#pragma once")
    out.append("")
    out.append("// 64 (middlegame, endgame) pairs; -1 marks a half that no term reads.")
    out.append(emit("DEFAULT_EVAL_WEIGHTS", "int", [128], weights))
    out.append("// Shapes by file a..h, [0] middlegame and [1] endgame.")
    for shape in FILE_SHAPES:
        mg, eg = file_shapes[shape]
        out.append(emit("SHAPE_" + shape.upper(), "int", [2, 8], mg + eg, 8))
    out.append("// Pawn islands by their number 0..4, [0] middlegame and [1] endgame.")
    out.append(emit("SHAPE_ISLANDS", "int", [2, 5], islands["mg"] + islands["eg"], 5))
    out.append("// Passed-pawn shapes by relative rank 0..7.")
    for key, name in PASSER_SHAPES:
        out.append(emit(name, "int", [8], passer[key], 8))
    out.append("// Outpost shapes by rank 1..8 and by file a..h.")
    for rows, key, name in ((knight_outpost, "rank", "SHAPE_KNIGHT_OUTPOST_RANK"),
                            (knight_outpost, "file", "SHAPE_KNIGHT_OUTPOST_FILE"),
                            (bishop_outpost, "rank", "SHAPE_BISHOP_OUTPOST_RANK"),
                            (bishop_outpost, "file", "SHAPE_BISHOP_OUTPOST_FILE")):
        out.append(emit(name, "int", [8], rows[key], 8))
    out.append("// Threats by attacker and victim, each in the order knight, bishop, rook, queen.")
    out.append(emit("SHAPE_THREAT", "int", [4, 4], [v for row in threat for v in row], 4))
    out.append("// White piece-square values by square a1..h8 for pawn, knight, bishop, rook,")
    out.append("// queen and king; [0] middlegame and [1] endgame.")
    pst = []
    for piece in ("Pawn", "Knight", "Bishop", "Rook", "Queen", "King"):
        pst.extend(piece_grids[piece][0])
        pst.extend(piece_grids[piece][1])
    out.append(emit("PIECE_SQUARE_GRIDS", "int", [6, 2, 64], pst, 8))
    out.append("// The White king's endgame placement by square a1..h8 when all pawns stand on files e-h.")
    out.append(emit("KING_WING_GRID", "int", [64], wing, 8))
    sys.stdout.write("\n".join(out))


if __name__ == "__main__":
    main()
