// The built-in test position sets.
#include "tools/test_positions.h"

// Every position is searched to depth 15 from a fresh game. The set runs from
// the start position through middlegames to endings.
const BenchPosition BENCH_POSITIONS[BENCH_POSITION_COUNT] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", 15, "d4 e4 Nf3"},
    {"1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b", 15, "Qd1"},
    {"3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w", 15, "d5"},
    {"rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R w KQkq", 15, "e6"},
    {"2q1rr1k/3bbnnp/p2p1pp1/2pPp3/PpP1P1P1/1P2BNNP/2BQ1PRK/7R b", 15, "f5"},
    {"r1b2rk1/2q1b1pp/p2ppn2/1p6/3QP3/1BN1B3/PPP3PP/R4RK1 w", 15, "Nd5"},
    {"2r3k1/pppR1pp1/4p3/4P1P1/5P2/1P4K1/P1P5/8 w", 15, "g6"},
    {"1nk1r1r1/pp2n1pp/4p3/q2pPp1N/b1pP1P2/B1P2R2/2P1B1PP/R2Q2K1 w", 15, "Nf6"},
    {"4b3/p3kp2/6p1/3pP2p/2pP1P2/4K1P1/P3N2P/8 w", 15, "f5"},
    {"2kr1bnr/pbpq4/2n1pp2/3p3p/3P1P1B/2N2N1Q/PPP3PP/2KR1B1R w", 15, "f5"},
    {"3rr1k1/pp3pp1/1qn2np1/8/3p4/PP1R1P2/2P1NQPP/R1B3K1 b", 15, "Ne5"},
    {"2r1nrk1/p2q1ppp/bp1p4/n1pPp3/P1P1P3/2PBB1N1/4QPPP/R4RK1 w", 15, "f4"},
    {"r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1 b", 15, "Bf5"},
    {"r2q1rk1/4bppp/p2p4/2pP4/3pP3/3Q4/PP1B1PPP/R3R1K1 w", 15, "b4"},
    {"rnb2r1k/pp2p2p/2pp2p1/q2P1p2/8/1Pb2NP1/PB2PPBP/R2Q1RK1 w", 15, "Qd2 Qe1"},
    {"2r3k1/1p2q1pp/2b1pr2/p1pp4/6Q1/1P1PP1R1/P1PN2PP/5RK1 w", 15, "Qxg7"},
    {"r2q1rk1/1ppnbppp/p2p1nb1/3Pp3/2P1P1P1/2N2N1P/PPB1QP2/R1B2RK1 b", 15, "h5"},
    {"r1bq1rk1/pp2ppbp/2np2p1/2n5/P3PP2/N1P2N2/1PB3PP/R1B1QRK1 b", 15, "Nb3"},
    {"3rr3/2pq2pk/p2p1pnp/8/2QBPP2/1P6/P5PP/4RRK1 b", 15, "Rxe4"},
    {"r4k2/pb2bp1r/1p1qp2p/3pNp2/3P1P2/2N3P1/PPP1Q2P/2KRR3 w", 15, "g4"},
    {"3rn2k/ppb2rpp/2ppqp2/5N2/2P1P3/1P5Q/PB3PPP/3RR1K1 w", 15, "Nh6"},
    {"2r2rk1/1bqnbpp1/1p1ppn1p/pP6/N1P1P3/P2B1N1P/1B2QPP1/R2R2K1 b", 15, "Bxe4"},
    {"r1bqk2r/pp2bppp/2p5/3pP3/P2Q1P2/2N1B3/1PP3PP/R4RK1 b kq", 15, "f6"},
    {"r2qnrnk/p2b2b1/1p1p2pp/2pPpp2/1PP1P3/PRNBB3/3QNPPP/5RK1 w", 15, "f4"},
    {"4k3/5b1p/7r/8/1B6/R7/1P6/3K4 w", 15, "Ra8"},
    {"8/1B4k1/5pn1/6N1/1P3rb1/P1K4p/3R4/8 w", 15, "Nxh3"},
    {"k2K4/1p4pN/P7/1p3P2/pP6/8/8/8 w", 15, "f6 Kc7"},
    {"8/1p3p2/p7/8/2k5/4P1pP/2P1K1P1/8 w", 15, "h4"},
    {"6k1/1p2p1bp/p5p1/4pb2/1q6/4Q3/1P2BPPP/2R3K1 w", 15, "Qa3"},
    {"8/p5pp/3k1p2/3p4/1P3P2/P1K5/5P1P/8 b", 15, "g5"},
};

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
