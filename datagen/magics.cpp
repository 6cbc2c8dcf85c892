// Magic-number generator for Qel's rook and bishop attack tables.
//
// Build and run (from the repository root):
//   g++ -O2 -std=c++20 -pthread datagen/magics.cpp -o /tmp/magics
//   /tmp/magics --seed 0x51454c4d41474943 --budget 4000000000 --out data/magics.inc
//
// With these settings the run takes about 7-8 minutes on 15 threads; the
// squares whose desired table is smaller than the standard one dominate it.
//
// Options:
//   --seed S      base seed of the candidate generator (decimal or 0x-hex)
//   --budget N    candidates tried per square at its desired shift before
//                 falling back to the standard shift 64 - popcount(mask)
//   --threads T   worker threads (default: hardware concurrency); does not
//                 change the result
//   --out PATH    file to write (default data/magics.inc)
//
// Every square draws its candidates from its own splitmix64 stream, seeded
// from (seed, piece, square), and stops after a fixed number of candidates,
// so the output depends only on the seed and the budget, never on thread
// timing or thread count.
//
// A magic is accepted when every subset of the square's mask lands on an
// entry whose other occupants have the same attack set (constructive
// collisions are allowed). After all magics are chosen the program rebuilds
// both tables and checks every subset of every mask against slow ray
// attacks; it exits non-zero if anything disagrees.

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using u64 = std::uint64_t;

namespace {

enum Piece { ROOK = 0, BISHOP = 1 };
const char* const PIECE_NAME[2] = {"rook", "bishop"};

// Desired shifts, rank 1 first, files a..h.
constexpr int DESIRED_SHIFT[2][64] = {
    {
        52, 53, 53, 53, 53, 53, 53, 52,  // rank 1
        53, 54, 54, 54, 54, 54, 54, 53,  // rank 2
        53, 54, 54, 54, 54, 54, 54, 53,  // rank 3
        53, 54, 54, 54, 54, 54, 54, 53,  // rank 4
        53, 54, 54, 54, 54, 54, 54, 53,  // rank 5
        53, 54, 54, 54, 54, 54, 54, 53,  // rank 6
        54, 55, 55, 55, 55, 55, 54, 54,  // rank 7
        53, 54, 54, 54, 54, 53, 53, 53,  // rank 8
    },
    {
        59, 60, 59, 59, 59, 59, 60, 59,  // rank 1
        60, 60, 59, 59, 59, 59, 60, 60,  // rank 2
        60, 60, 57, 57, 57, 57, 60, 60,  // rank 3
        59, 59, 57, 55, 55, 57, 59, 59,  // rank 4
        59, 59, 57, 55, 55, 57, 59, 59,  // rank 5
        60, 60, 57, 57, 57, 57, 60, 60,  // rank 6
        60, 60, 59, 59, 59, 59, 60, 60,  // rank 7
        59, 60, 59, 59, 59, 59, 60, 59,  // rank 8
    },
};

// Magics that are kept as they are; they must hold at the desired shift.
struct FixedMagic {
    Piece piece;
    int square;
    u64 magic;
};
constexpr FixedMagic FIXED[] = {
    {ROOK, 0, 0x0080001020400080ULL},   {ROOK, 28, 0x0000040080080080ULL},
    {ROOK, 63, 0x7645fffecbfea79eULL},  {BISHOP, 0, 0xffedf9fd7cfcffffULL},
    {BISHOP, 28, 0x0000840000802000ULL}, {BISHOP, 63, 0x43ff9e4ef4ca2c89ULL},
};

constexpr u64 INNER = 0x007e7e7e7e7e7e00ULL;
constexpr u64 FILE_A = 0x0101010101010101ULL;
constexpr u64 FILE_H = 0x8080808080808080ULL;
constexpr u64 RANK_1 = 0x00000000000000ffULL;
constexpr u64 RANK_8 = 0xff00000000000000ULL;

std::string squareNameStr(int s) { return {char('a' + s % 8), char('1' + s / 8)}; }
#define squareName(s) squareNameStr(s).c_str()

// Attacks along the given directions from s, stopping at (and including)
// the first occupied square.
u64 slowAttacks(Piece p, int s, u64 occ) {
    static constexpr int ROOK_DIRS[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    static constexpr int BISHOP_DIRS[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    const auto& dirs = p == ROOK ? ROOK_DIRS : BISHOP_DIRS;
    u64 att = 0;
    for (const auto& d : dirs) {
        int f = s % 8 + d[0], r = s / 8 + d[1];
        while (f >= 0 && f < 8 && r >= 0 && r < 8) {
            u64 b = u64(1) << (8 * r + f);
            att |= b;
            if (occ & b) break;
            f += d[0];
            r += d[1];
        }
    }
    return att;
}

u64 rays(Piece p, int s) { return slowAttacks(p, s, 0); }

u64 mask(Piece p, int s) {
    u64 r = rays(p, s);
    if (p == BISHOP) return r & INNER;
    int file = s % 8, rank = s / 8;
    bool edge = file == 0 || file == 7 || rank == 0 || rank == 7;
    if (!edge) return r & INNER;
    if (file != 0) r &= ~FILE_A;
    if (file != 7) r &= ~FILE_H;
    if (rank != 0) r &= ~RANK_1;
    if (rank != 7) r &= ~RANK_8;
    return r;
}

u64 splitmix64(u64& state) {
    u64 z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// All subsets of a mask with their attack sets, the attack sets numbered
// so that comparing two of them is a comparison of small integers.
struct SquareData {
    Piece piece;
    int square;
    u64 mask;
    std::vector<u64> occ;
    std::vector<u64> attack;
    std::vector<std::uint16_t> attackId;
    int distinctAttacks;
};

SquareData makeSquareData(Piece p, int s) {
    SquareData d;
    d.piece = p;
    d.square = s;
    d.mask = mask(p, s);
    std::map<u64, int> ids;
    u64 sub = 0;
    do {
        u64 a = slowAttacks(p, s, sub);
        auto it = ids.emplace(a, int(ids.size())).first;
        d.occ.push_back(sub);
        d.attack.push_back(a);
        d.attackId.push_back(std::uint16_t(it->second));
        sub = (sub - d.mask) & d.mask;
    } while (sub);
    d.distinctAttacks = int(ids.size());
    return d;
}

// Checks a candidate with a stamped table, so that nothing is cleared
// between candidates.
class Checker {
public:
    explicit Checker(const SquareData& d) : d_(d) {}

    bool test(u64 magic, int shift) {
        std::size_t size = std::size_t(1) << (64 - shift);
        if (stamp_.size() < size) {
            stamp_.assign(size, 0);
            id_.assign(size, 0);
            epoch_ = 0;
        }
        if (++epoch_ == 0) {
            std::fill(stamp_.begin(), stamp_.end(), 0);
            epoch_ = 1;
        }
        const std::uint32_t e = epoch_;
        const u64* occ = d_.occ.data();
        const std::uint16_t* ids = d_.attackId.data();
        const std::size_t n = d_.occ.size();
        std::uint32_t* stamp = stamp_.data();
        std::uint16_t* slot = id_.data();
        for (std::size_t i = 0; i < n; ++i) {
            std::size_t idx = std::size_t((occ[i] * magic) >> shift);
            if (stamp[idx] != e) {
                stamp[idx] = e;
                slot[idx] = ids[i];
            } else if (slot[idx] != ids[i]) {
                return false;
            }
        }
        return true;
    }

private:
    const SquareData& d_;
    std::vector<std::uint32_t> stamp_;
    std::vector<std::uint16_t> id_;
    std::uint32_t epoch_ = 0;
};

// Candidate shapes, taken in turn. Sparse numbers (the AND of three
// randoms) suit the searches at the standard size; the reduced
// rook tables are met far more often by negated sparse numbers (dense, with
// a few trailing zeros), and the reduced bishop tables by numbers with about
// three bits in four set.
u64 candidate(Piece piece, bool reduced, u64& rng, u64 k) {
    auto next = [&] { return splitmix64(rng); };
    if (!reduced) return next() & next() & next();
    if (piece == ROOK) {
        switch (k % 8) {
            case 0: return next() & next() & next();
            case 1:
            case 2:
            case 3: return u64(0) - (next() & next() & next());
            case 4: {
                u64 x = u64(0) - (next() & next() & next());
                return x << (next() % 8);
            }
            case 5: {
                u64 x = ~(next() & next() & next());
                return x << (next() % 16);
            }
            case 6: return u64(0) - (next() & next());
            default: return ~(next() & next() & next());
        }
    }
    switch (k % 8) {
        case 0: return next() & next() & next();
        case 1:
        case 2: return ~(next() & next());
        case 3:
        case 4: return u64(0) - (next() & next());
        case 5: return ~(next() & next() & next());
        case 6: return u64(0) - (next() & next() & next());
        default: return next();
    }
}

struct Result {
    int shift = 0;
    u64 magic = 0;
    bool fixed = false;
    bool fellBack = false;
    u64 tried = 0;        // candidates tried at the desired shift
    u64 triedFallback = 0;
};

constexpr u64 UNBOUNDED = u64(1) << 40;

// Searches one square: first at the desired shift with the full budget,
// then at the standard shift if that fails.
Result searchSquare(const SquareData& d, u64 seed, u64 budget, bool& ok) {
    Result r;
    ok = true;
    const int desired = DESIRED_SHIFT[d.piece][d.square];
    const int standard = 64 - std::popcount(d.mask);
    Checker checker(d);

    u64 rng = seed;
    u64 s0 = u64(d.piece) * 64 + u64(d.square) + 1;
    rng ^= splitmix64(s0);
    splitmix64(rng);

    // Only a table smaller than the mask needs is bounded by the budget;
    // at the standard size a magic always turns up quickly.
    const u64 limit = desired > standard ? budget : UNBOUNDED;
    for (u64 k = 0; k < limit; ++k) {
        u64 m = candidate(d.piece, desired > standard, rng, k);
        if (checker.test(m, desired)) {
            r.shift = desired;
            r.magic = m;
            r.tried = k + 1;
            return r;
        }
    }
    r.tried = limit;
    if (desired <= standard) {
        ok = false;
        return r;
    }
    // Fallback: the standard shift; an unconstrained budget, as such magics
    // are found within a few thousand candidates.
    r.fellBack = true;
    u64 fb = seed ^ 0xfa11bac4fa11bac4ULL;
    fb ^= splitmix64(s0);
    for (u64 k = 0; k < UNBOUNDED; ++k) {
        u64 m = candidate(d.piece, false, fb, k);
        if (checker.test(m, standard)) {
            r.shift = standard;
            r.magic = m;
            r.triedFallback = k + 1;
            return r;
        }
    }
    ok = false;
    return r;
}

u64 parseU64(const char* s) { return std::strtoull(s, nullptr, 0); }

int usage(const char* argv0) {
    std::fprintf(stderr,
                 "usage: %s [--seed S] [--budget N] [--threads T] [--out PATH]\n", argv0);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    u64 seed = 0x51454c4d41474943ULL;  // "QELMAGIC"
    u64 budget = 4000000000ULL;
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::string outPath = "data/magics.inc";
    std::string commandLine;
    for (int i = 0; i < argc; ++i) {
        if (i) commandLine += ' ';
        commandLine += argv[i];
    }
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc) return usage(argv[0]);
        if (a == "--seed") seed = parseU64(argv[++i]);
        else if (a == "--budget") budget = parseU64(argv[++i]);
        else if (a == "--threads") threads = unsigned(std::max<u64>(1, parseU64(argv[++i])));
        else if (a == "--out") outPath = argv[++i];
        else return usage(argv[0]);
    }

    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };

    std::vector<SquareData> data;
    data.reserve(128);
    for (int p = 0; p < 2; ++p)
        for (int s = 0; s < 64; ++s) data.push_back(makeSquareData(Piece(p), s));

    Result results[2][64];
    bool failed = false;

    // Fixed magics: verified at their desired shift, never searched.
    for (const auto& f : FIXED) {
        const SquareData& d = data[f.piece * 64 + f.square];
        Checker c(d);
        int shift = DESIRED_SHIFT[f.piece][f.square];
        if (!c.test(f.magic, shift)) {
            std::fprintf(stderr, "fixed %s magic on %s fails at shift %d\n", PIECE_NAME[f.piece],
                         squareName(f.square), shift);
            return 1;
        }
        Result& r = results[f.piece][f.square];
        r.shift = shift;
        r.magic = f.magic;
        r.fixed = true;
    }

    // Work list: the squares whose desired table is smaller than the mask
    // allows go first, largest first, so the long searches start early.
    std::vector<int> work;
    for (int i = 0; i < 128; ++i)
        if (!results[i / 64][i % 64].fixed) work.push_back(i);
    auto reduction = [&](int i) {
        const SquareData& d = data[i];
        return std::popcount(d.mask) - (64 - DESIRED_SHIFT[d.piece][d.square]);
    };
    std::stable_sort(work.begin(), work.end(), [&](int a, int b) {
        int ra = reduction(a) > 0, rb = reduction(b) > 0;
        if (ra != rb) return ra > rb;
        return data[a].occ.size() > data[b].occ.size();
    });

    std::atomic<std::size_t> next{0};
    std::mutex ioMutex;
    auto worker = [&] {
        for (;;) {
            std::size_t w = next.fetch_add(1);
            if (w >= work.size()) return;
            const SquareData& d = data[work[w]];
            bool ok = true;
            Result r = searchSquare(d, seed, budget, ok);
            std::lock_guard<std::mutex> lock(ioMutex);
            results[d.piece][d.square] = r;
            if (!ok) {
                failed = true;
                std::fprintf(stderr, "%s %s: no magic found\n", PIECE_NAME[d.piece],
                             squareName(d.square));
            } else if (reduction(work[w]) > 0 || r.fellBack) {
                std::fprintf(stderr, "[%7.1fs] %-6s %s shift %d %s after %llu candidates\n",
                             elapsed(), PIECE_NAME[d.piece], squareName(d.square), r.shift,
                             r.fellBack ? "(fallback)" : "", (unsigned long long)(r.tried + r.triedFallback));
            }
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
    for (auto& t : pool) t.join();
    if (failed) return 1;

    // Offsets and totals.
    int offset[2][64];
    int total[2] = {0, 0};
    for (int p = 0; p < 2; ++p)
        for (int s = 0; s < 64; ++s) {
            offset[p][s] = total[p];
            total[p] += 1 << (64 - results[p][s].shift);
        }

    // Final check: rebuild both tables and compare every subset of every
    // mask with the slow ray attacks.
    for (int p = 0; p < 2; ++p) {
        std::vector<u64> table(std::size_t(total[p]), 0);
        std::vector<char> used(std::size_t(total[p]), 0);
        for (int s = 0; s < 64; ++s) {
            const Result& r = results[p][s];
            u64 m = mask(Piece(p), s);
            u64 sub = 0;
            do {
                std::size_t idx = std::size_t(offset[p][s]) + std::size_t((sub * r.magic) >> r.shift);
                if (idx >= table.size() ||
                    idx - std::size_t(offset[p][s]) >= (std::size_t(1) << (64 - r.shift))) {
                    std::fprintf(stderr, "check: %s %s index out of range\n", PIECE_NAME[p],
                                 squareName(s));
                    return 1;
                }
                u64 a = slowAttacks(Piece(p), s, sub);
                if (used[idx] && table[idx] != a) {
                    std::fprintf(stderr, "check: %s %s destructive collision\n", PIECE_NAME[p],
                                 squareName(s));
                    return 1;
                }
                used[idx] = 1;
                table[idx] = a;
                sub = (sub - m) & m;
            } while (sub);
        }
        for (int s = 0; s < 64; ++s) {
            const Result& r = results[p][s];
            u64 m = mask(Piece(p), s);
            u64 sub = 0;
            do {
                // Bits outside the mask must not matter either.
                u64 occ = sub | (~m & 0xa5c3f00f3c5a96e1ULL);
                std::size_t idx = std::size_t(offset[p][s]) + std::size_t(((occ & m) * r.magic) >> r.shift);
                if (table[idx] != slowAttacks(Piece(p), s, occ)) {
                    std::fprintf(stderr, "check: %s %s wrong attacks\n", PIECE_NAME[p],
                                 squareName(s));
                    return 1;
                }
                sub = (sub - m) & m;
            } while (sub);
        }
    }
    for (const auto& f : FIXED) {
        const Result& r = results[f.piece][f.square];
        if (r.magic != f.magic || r.shift != DESIRED_SHIFT[f.piece][f.square]) {
            std::fprintf(stderr, "check: fixed magic not kept\n");
            return 1;
        }
    }

    // Output.
    std::string out;
    char line[256];
    std::snprintf(line, sizeof line,
                  "// Generated by datagen/magics.cpp (seed 0x%016llx, budget %llu); regenerate with:\n",
                  (unsigned long long)seed, (unsigned long long)budget);
    out += line;
    out += "//   " + commandLine + "\n";
    out += "// Each entry: {shift, magic, offset}.\n";
    const char* arrayName[2] = {"ROOK_MAGICS", "BISHOP_MAGICS"};
    for (int p = 0; p < 2; ++p) {
        out += std::string("constexpr MagicEntry ") + arrayName[p] + "[64] = {\n";
        for (int s = 0; s < 64; ++s) {
            std::snprintf(line, sizeof line, "    {%d, 0x%016llxULL, %d},\n", results[p][s].shift,
                          (unsigned long long)results[p][s].magic, offset[p][s]);
            out += line;
        }
        out += "};\n";
    }
    std::snprintf(line, sizeof line,
                  "constexpr int ROOK_ATTACK_ENTRIES = %d;   // sum of the rook block sizes\n",
                  total[ROOK]);
    out += line;
    std::snprintf(line, sizeof line, "constexpr int BISHOP_ATTACK_ENTRIES = %d;\n", total[BISHOP]);
    out += line;

    FILE* f = std::fopen(outPath.c_str(), "w");
    if (!f) {
        std::fprintf(stderr, "cannot write %s\n", outPath.c_str());
        return 1;
    }
    std::fwrite(out.data(), 1, out.size(), f);
    std::fclose(f);

    std::printf("seed 0x%016llx, budget %llu candidates per square\n", (unsigned long long)seed,
                (unsigned long long)budget);
    int fallbacks = 0;
    for (int p = 0; p < 2; ++p) {
        std::string list;
        for (int s = 0; s < 64; ++s)
            if (results[p][s].fellBack) {
                char buf[64];
                std::snprintf(buf, sizeof buf, " %s(%d->%d)", squareName(s),
                              DESIRED_SHIFT[p][s], results[p][s].shift);
                list += buf;
                ++fallbacks;
            }
        std::printf("%s fallback squares:%s\n", PIECE_NAME[p], list.empty() ? " none" : list.c_str());
    }
    std::printf("rook entries %d, bishop entries %d; %d fallback square(s)\n", total[ROOK],
                total[BISHOP], fallbacks);
    std::printf("all subsets verified; wrote %s in %.1fs\n", outPath.c_str(), elapsed());
    return 0;
}
