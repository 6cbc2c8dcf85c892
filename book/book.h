// The opening book: the 16-byte record that the built-in book and book files
// share, and the pass that picks one move per book position at random by
// the moves' weights and writes it into the transposition table.
#pragma once

#include <cstddef>

#include "core/random.h"
#include "core/types.h"

class TranspositionTable;

// One book record, as four little-endian 32-bit words: the position's key in
// two halves, the move word (only its low 23 bits count) and the move's
// share in percent (only the low byte counts).
struct BookEntry {
    u32 keyLo;
    u32 keyHi;
    u32 move;
    u32 weight;

    u64 key() const { return u64(keyHi) << 32 | keyLo; }
};

constexpr size_t BOOK_ENTRY_BYTES = 16;

// The key of the standard initial position. A book file must hold at least
// one record of it to count as a book of this engine's key scheme.
constexpr u64 BOOK_MARKER_KEY = 0x9e012af88ee26873ULL;

// The size of the built-in book.
constexpr int INTERNAL_BOOK_POSITIONS = 58282;
constexpr int INTERNAL_BOOK_MOVES = 79384;

// Records are decoded and encoded byte by byte, so the format is the same
// whatever the host's byte order and alignment.
BookEntry decodeBookEntry(const unsigned char* bytes);
void encodeBookEntry(const BookEntry& entry, unsigned char* bytes);

// Writes one book move into the table as an exact entry of BOOK_DEPTH with
// score 0 and the table's current age: over an entry of the same key, else
// into a free slot; a bucket full of live entries drops the move.
void storeBookMove(TranspositionTable& tt, u64 key, u32 move);

// One pass over `count` records in their order: every run of records with
// equal keys is one position, for which a number 1..100 is drawn and the
// first record at which the running sum of weights reaches it is stored.
// Returns the number of positions (runs) met.
int pickAndStoreBook(TranspositionTable& tt, RandomGenerator& random, const unsigned char* records, size_t count);

// The built-in book: INTERNAL_BOOK_MOVES records embedded in the program,
// read in place, and its size in bytes.
const unsigned char* internalBookRecords();
size_t internalBookBytes();
