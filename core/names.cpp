/*
 * Turns numeric codes into text for move printing and other output. The code is the index, so
 * reordering the entries of a table changes what is printed. The include also gives these const
 * objects external linkage; without the extern declarations they would be private to this file.
 * The strings are built at start-up, so static initialisers elsewhere must not read them.
 */
#include "core/names.h"

const std::string ENGINE_NAME = "Qel";
const std::string RELEASE_DATE = "2016.1.3";
const std::string BUILD_TAG = "";

const std::string COLOR_NAMES[2] = {"White", "Black"};

const std::string PIECE_SHORT_NAMES[13] = {"  ", "WP", "WN", "WB", "WR", "WQ", "WK",
                                           "BP", "BN", "BB", "BR", "BQ", "BK"};

const std::string PIECE_NAMES[13] = {"  ",       "W_PAWN",   "W_KNIGHT", "W_BISHOP", "W_ROOK",
                                     "W_QUEEN",  "W_KING",   "B_PAWN",   "B_KNIGHT", "B_BISHOP",
                                     "B_ROOK",   "B_QUEEN",  "B_KING"};

// Pawns have no letter, so a pawn push prints as its target square alone, as in e4.
const std::string PIECE_SAN_LETTERS[13] = {" ", "", "N", "B", "R", "Q", "K",
                                           "",  "N", "B", "R", "Q", "K"};

const std::string ENDGAME_NAMES[41] = {
    "UNKNOWN", "KK",    "KNK",   "KBK",   "KRK",   "KQK",   "KPK",   "KNKN",  "KPKP",
    "KBKN",    "KBKB",  "KNNK",  "KBNK",  "KBBK",  "KRKP",  "KRKN",  "KRKB",  "KRKR",
    "KBKP",    "KNKP",  "KBPK",  "KQKP",  "KQKR",  "KQKQ",  "KNNKN", "KNNKB", "KBPKP",
    "KBNKN",   "KBNKB", "KBBKN", "KBBKB", "KNNKR", "KBNKR", "KBBKR", "KRNKR", "KRBKR",
    "KRPKR",   "KBPPK", "KPPKP", "KPPKN", "KPPKB"};

// The index is 8 * (rank - 1) + file with file a as 0, so e4 is 28; index 64 lies one past h8.
const std::string SQUARE_NAMES[65] = {
    "a1", "b1", "c1", "d1", "e1", "f1", "g1", "h1", "a2", "b2", "c2", "d2", "e2",
    "f2", "g2", "h2", "a3", "b3", "c3", "d3", "e3", "f3", "g3", "h3", "a4", "b4",
    "c4", "d4", "e4", "f4", "g4", "h4", "a5", "b5", "c5", "d5", "e5", "f5", "g5",
    "h5", "a6", "b6", "c6", "d6", "e6", "f6", "g6", "h6", "a7", "b7", "c7", "d7",
    "e7", "f7", "g7", "h7", "a8", "b8", "c8", "d8", "e8", "f8", "g8", "h8", "er"};

const std::string FILE_NAMES[9] = {"", "a", "b", "c", "d", "e", "f", "g", "h"};

// Indexed by piece code, White 1 to 6 and Black 7 to 12, so 11 gives q; x fills codes no pawn can
// become.
const std::string PROMOTION_LETTERS[14] = {"x", "x", "n", "b", "r", "q", "x",
                                           "x", "n", "b", "r", "q", "x", "x"};

const std::string PHASE_NAMES[3] = {"Opening", "Midgame", "Endgame"};

// The index is 3 * colour + feature, so 4 is Black's weak square.
const std::string PAWN_FEATURE_NAMES[6] = {"White weak pawn",   "White weak square",
                                           "White passed pawn", "Black weak pawn",
                                           "Black weak square", "Black passed pawn"};
