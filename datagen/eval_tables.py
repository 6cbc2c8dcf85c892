#!/usr/bin/env python3
"""Produces data/eval_weights.inc: the 128 default evaluation weights and the
constant shape tables the evaluation derives its numbers from.

The numbers are read from the Markdown text of the weight tables (the pair
table, the shape tables, the piece-square grids and the king wing grid), so
that none of them is typed by hand. Run from the repository root:

    python3 datagen/eval_tables.py WEIGHT_TABLES.md > data/eval_weights.inc

The script checks the counts it finds (64 pairs, 8 values per file shape,
8 x 8 grids) and stops with a message when the text does not have the
expected shape.
"""

import re
import sys

SECTION_TITLE = "Evaluation weights and derived tables"


def fail(message):
    sys.stderr.write("eval_tables.py: " + message + "\n")
    sys.exit(1)


def read_section(path):
    """Returns the lines of the section whose heading carries SECTION_TITLE."""
    with open(path, encoding="utf-8") as handle:
        lines = handle.read().splitlines()
    start = None
    for i, line in enumerate(lines):
        if line.startswith("# ") and SECTION_TITLE in line:
            start = i
            break
    if start is None:
        fail("no heading with '%s' found" % SECTION_TITLE)
    end = len(lines)
    for i in range(start + 1, len(lines)):
        if lines[i].startswith("# "):
            end = i
            break
    return lines[start:end]


def numbers(text):
    return [int(x) for x in re.findall(r"-?\d+", text)]


def table_cells(line):
    return [cell.strip() for cell in line.strip().strip("|").split("|")]


def parse_pairs(lines):
    """The pair table: rows '| p | mg | eg | drives |' for p = 0..63."""
    weights = {}
    for line in lines:
        cells = table_cells(line) if line.startswith("|") else []
        if len(cells) == 4 and re.fullmatch(r"\d+", cells[0]) and re.fullmatch(r"-?\d+", cells[1]):
            pair = int(cells[0])
            weights[pair] = (int(cells[1]), int(cells[2]))
    if sorted(weights) != list(range(64)):
        fail("expected pairs 0..63, found %d" % len(weights))
    flat = []
    for pair in range(64):
        flat.extend(weights[pair])
    return flat


def parse_file_shapes(lines):
    """The shape table rows '| S21 doubled | mg values | eg values |'."""
    shapes = {}
    for line in lines:
        if not line.startswith("| S"):
            continue
        cells = table_cells(line)
        match = re.match(r"S(\d+)", cells[0])
        if not match or len(cells) != 3:
            continue
        shapes[int(match.group(1))] = (numbers(cells[1]), numbers(cells[2]))
    for shape in (20, 21, 22, 23, 24, 25, 28, 34):
        if shape not in shapes or len(shapes[shape][0]) != 8 or len(shapes[shape][1]) != 8:
            fail("file shape S%d missing or not 8 values" % shape)
    if 33 not in shapes or len(shapes[33][0]) != 5 or len(shapes[33][1]) != 5:
        fail("island shape S33 missing or not 5 values")
    return shapes


def find_line(lines, prefix):
    for line in lines:
        if line.startswith(prefix):
            return line
    fail("no line starting with '%s'" % prefix)


def parse_passer_shapes(lines):
    line = find_line(lines, "Passer shapes by relative rank")
    body = line.split(":", 1)[1]
    shapes = {}
    # "S39 mg 0, ... and eg 0, ...; S40 0, ...; ..."
    for part in body.split(";"):
        part = part.strip().rstrip(".")
        match = re.match(r"S(\d+)\s+(.*)", part)
        if not match:
            fail("bad passer shape text: " + part)
        shape = int(match.group(1))
        rest = match.group(2)
        if shape == 39:
            mg_text, eg_text = rest.split(" and ")
            shapes["39mg"] = numbers(mg_text)
            shapes["39eg"] = numbers(eg_text)
        else:
            shapes[str(shape)] = numbers(rest)
    for key in ("39mg", "39eg", "40", "41", "42", "43", "44", "45", "48", "49"):
        if key not in shapes or len(shapes[key]) != 8:
            fail("passer shape S%s missing or not 8 values" % key)
    return shapes


def parse_outpost_shapes(lines):
    line = find_line(lines, "Outpost shapes")
    body = line.split(":", 1)[1]
    shapes = {}
    for part in body.split(";"):
        match = re.match(r"\s*([RF]\d+) by (?:rank|file) (.*)", part.strip().rstrip("."))
        if not match:
            fail("bad outpost shape text: " + part)
        shapes[match.group(1)] = numbers(match.group(2))
    for key in ("R35", "F35", "R36", "F36"):
        if key not in shapes or len(shapes[key]) != 8:
            fail("outpost shape %s missing or not 8 values" % key)
    return shapes


def parse_threat_shape(lines):
    line = find_line(lines, "Threat shape S61")
    body = line.split(":", 1)[1]
    rows = []
    for name, part in zip(("knight", "bishop", "rook", "queen"), body.split(";")):
        part = part.strip()
        if not part.startswith(name):
            fail("threat shape row '%s' expected" % name)
        rows.append(numbers(part))
    if any(len(row) != 4 for row in rows):
        fail("threat shape rows must hold 4 values")
    return rows


def parse_grid_after(lines, heading, columns):
    """Reads the 8 rank rows (8 down to 1) of the table that follows a line
    starting with heading; each row gives `columns` numbers after the rank."""
    start = None
    for i, line in enumerate(lines):
        if line.startswith(heading):
            start = i
            break
    if start is None:
        fail("no grid headed '%s'" % heading)
    rows = {}
    for line in lines[start + 1:]:
        if rows and not line.startswith("|"):
            break
        if not line.startswith("|"):
            continue
        cells = table_cells(line)
        if not re.fullmatch(r"\d", cells[0]):
            continue
        values = [int(c) for c in cells[1:]]
        if len(values) != columns:
            fail("grid '%s' rank %s has %d values" % (heading, cells[0], len(values)))
        rows[int(cells[0])] = values
    if sorted(rows) != list(range(1, 9)):
        fail("grid '%s' needs ranks 1..8" % heading)
    return rows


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


def main():
    if len(sys.argv) != 2:
        fail("usage: eval_tables.py WEIGHT_TABLES.md > data/eval_weights.inc")
    lines = read_section(sys.argv[1])

    weights = parse_pairs(lines)
    file_shapes = parse_file_shapes(lines)
    passer = parse_passer_shapes(lines)
    outpost = parse_outpost_shapes(lines)
    threat = parse_threat_shape(lines)

    piece_grids = {}
    for piece in ("Pawn", "Knight", "Bishop", "Rook", "Queen"):
        rows = parse_grid_after(lines, piece + " (files a-d", 8)
        piece_grids[piece] = (half_grid_to_squares(rows, 0), half_grid_to_squares(rows, 4))
    king_rows = parse_grid_after(lines, "King, endgame values", 4)
    piece_grids["King"] = ([0] * 64, half_grid_to_squares(king_rows, 0))
    wing_rows = parse_grid_after(lines, "`KingWingTable`[White][pawns only on files e-h]", 8)
    wing = []
    for rank in range(1, 9):
        wing.extend(wing_rows[rank])

    out = []
    out.append("// Default evaluation weights and the constant shape tables they are scaled by.")
    out.append("// Generated by datagen/eval_tables.py from the weight tables; do not edit by hand.")
    out.append("// Regenerate from the repository root with:")
    out.append("//   python3 datagen/eval_tables.py WEIGHT_TABLES.md > data/eval_weights.inc")
    out.append("#pragma once")
    out.append("")
    out.append("// 64 (middlegame, endgame) pairs; -1 marks a half that no term reads.")
    out.append(emit("DEFAULT_EVAL_WEIGHTS", "int", [128], weights))
    out.append("// Shapes by file a..h, [0] middlegame and [1] endgame.")
    for shape, name in ((21, "SHAPE_DOUBLED"), (20, "SHAPE_DOUBLED_ISOLATED"),
                        (23, "SHAPE_ISOLATED_UNOPPOSED"), (22, "SHAPE_ISOLATED_OPPOSED"),
                        (25, "SHAPE_BACKWARD_UNOPPOSED"), (24, "SHAPE_BACKWARD_OPPOSED"),
                        (28, "SHAPE_CONNECTED"), (34, "SHAPE_BLOCKED_HOME")):
        mg, eg = file_shapes[shape]
        out.append(emit(name, "int", [2, 8], mg + eg, 8))
    out.append("// Pawn islands by their number 0..4, [0] middlegame and [1] endgame.")
    mg, eg = file_shapes[33]
    out.append(emit("SHAPE_ISLANDS", "int", [2, 5], mg + eg, 5))
    out.append("// Passed-pawn shapes by relative rank 0..7.")
    for key, name in (("39mg", "SHAPE_PASSED_RANK_MG"), ("39eg", "SHAPE_PASSED_RANK_EG"),
                      ("40", "SHAPE_PASSED_ENEMY_KING"), ("41", "SHAPE_PASSED_OWN_KING"),
                      ("42", "SHAPE_PASSED_FREE_DEFENDED"), ("43", "SHAPE_PASSED_FREE"),
                      ("44", "SHAPE_PASSED_CONTESTED"), ("45", "SHAPE_PASSED_COVERED"),
                      ("48", "SHAPE_PASSED_SIDE"), ("49", "SHAPE_PASSED_DEFENDED")):
        out.append(emit(name, "int", [8], passer[key], 8))
    out.append("// Outpost shapes by rank 1..8 and by file a..h.")
    for key, name in (("R35", "SHAPE_KNIGHT_OUTPOST_RANK"), ("F35", "SHAPE_KNIGHT_OUTPOST_FILE"),
                      ("R36", "SHAPE_BISHOP_OUTPOST_RANK"), ("F36", "SHAPE_BISHOP_OUTPOST_FILE")):
        out.append(emit(name, "int", [8], outpost[key], 8))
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
