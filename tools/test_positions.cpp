// The built-in test position sets.
#include "tools/test_positions.h"

// Each line: the four FEN fields, the best move, the id and the credited
// moves with their points. Line 2 lacks the comma between "Rg3=7" and
// "Rd5=9"; the EPD reader deals with it.
const char* const BENCHMARK_EPDS[BENCHMARK_EPD_COUNT] = {
    "1kr5/3n4/q3p2p/p2n2p1/PppB1P2/5BP1/1P2Q2P/3R2K1 w - - bm f5; id \"Undermine.001\"; "
    "c0 \"f5=10, Be5+=2, Bf2=3, Bg4=2\";",
    "1n5k/3q3p/pp1p2pB/5r2/1PP1Qp2/P6P/6P1/2R3K1 w - - bm c5; id \"Undermine.002\"; "
    "c0 \"c5=10, Qd4+=4, b5=4, g4=3\";",
    "1n6/4bk1r/1p2rp2/pP2pN1p/K1P1N2P/8/P5R1/3R4 w - - bm c5; id \"Undermine.003\"; "
    "c0 \"c5=10, Rd3=7, Rdd2=7, Rg3=7 Rd5=9\";",
    "1nr5/1k5r/p3pqp1/3p4/1P1P1PP1/R4N2/3Q1PK1/R7 w - - bm b5; id \"Undermine.004\"; "
    "c0 \"b5=10, Kg3=4, Ng5=4, Qe3=4\";",
    "1q2r1k1/1b2bpp1/p2ppn1p/2p5/P3PP1B/2PB1RP1/2P1Q2P/2KR4 b - - bm c4; id \"Undermine.005\"; "
    "c0 \"c4=10, Bc6=7, Qa8=7, Qc8=7\";",
    "1q4k1/5p1p/p1rprnp1/3R4/N1P1P3/1P6/P5PP/3Q1R1K w - - bm e5; id \"Undermine.006\"; "
    "c0 \"e5=10, Nc3=3, Qd3=1, Qf3=2\";",
    "1qr1k2r/1p2bp2/pBn1p3/P2pPbpp/5P2/2P1QBPP/1P1N3R/R4K2 b k - bm h4; id \"Undermine.007\"; "
    "c0 \"h4=10, Bd8=1, Bf8=1, Rh7=1\";",
    "1r1b2k1/2r2ppp/p1qp4/3R1NPP/1pn1PQB1/8/PPP3R1/1K6 w - - bm g6; id \"Undermine.008\"; "
    "c0 \"g6=10, Ka1=2, Nd4=2, Rd3=2\";",
    "1r1qk1nr/p3ppbp/3p2p1/1pp5/2bPP3/4B1P1/2PQNPBP/R2R2K1 w k - bm e5; id \"Undermine.009\"; "
    "c0 \"e5=10, Bf3=5, Nc1=5, Rxa7=4\";",
    "1r1r2k1/p3n2p/b1nqpbp1/2pp4/1p3PP1/2PP1N2/PPN3BP/R1BRQ2K w - - bm d4; id \"Undermine.010\"; "
    "c0 \"d4=10, Ng5=6, a4=6, h3=6\";",
};
