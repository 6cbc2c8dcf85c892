#include "book/book.h"

#include "core/move.h"
#include "search/tt.h"

namespace {

u32 readWord(const unsigned char* p) {
    return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24;
}

void writeWord(u32 value, unsigned char* p) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(value >> (8 * i));
}

// The fixed fields of a book entry's words: the move at BOOK_DEPTH, and an
// exact bound stored at ply 1 with score 0 under the given age.
constexpr u32 BOOK_STORE_PLY = 1;
constexpr u32 BOOK_SCORE_FIELD = 0 + 65536;

u32 bookMoveWord(u32 move) { return (move & MOVE_MASK) | u32(BOOK_DEPTH) << 25; }
u32 bookInfoWord(u32 age) { return age << 29 | BOOK_SCORE_FIELD << 12 | BOOK_STORE_PLY << 3 | u32(BOUND_EXACT); }

}  // namespace

BookEntry decodeBookEntry(const unsigned char* bytes) {
    return BookEntry{readWord(bytes), readWord(bytes + 4), readWord(bytes + 8), readWord(bytes + 12)};
}

void encodeBookEntry(const BookEntry& entry, unsigned char* bytes) {
    writeWord(entry.keyLo, bytes);
    writeWord(entry.keyHi, bytes + 4);
    writeWord(entry.move, bytes + 8);
    writeWord(entry.weight, bytes + 12);
}

// The entry is written directly, not through the table's store: a book
// move takes the current age (so it survives the next age step like an
// entry the last search used) and never replaces a live entry of another
// position.
void storeBookMove(TranspositionTable& tt, u64 key, u32 move) {
    const u32 keyLo = u32(key), keyHi = u32(key >> 32);
    TTEntry* bucket = tt.bucketOf(key);

    // Step 1. An entry of the same position is rewritten in place.
    for (u32 i = 0; i < TranspositionTable::ENTRIES_PER_BUCKET; ++i) {
        TTEntry& e = bucket[(keyHi & 3) ^ i];
        if (e.keyLow == keyLo && e.keyHigh == keyHi) {
            e.moveDepth = bookMoveWord(move);
            e.info = bookInfoWord(tt.age);
            return;
        }
    }

    // Step 2. Otherwise the first stale slot takes it.
    for (u32 i = 0; i < TranspositionTable::ENTRIES_PER_BUCKET; ++i) {
        TTEntry& e = bucket[(keyHi & 3) ^ i];
        const u32 age = e.info >> 29;
        if (age != tt.age && age != tt.prevAge) {
            e = TTEntry{keyLo, keyHi, bookMoveWord(move), bookInfoWord(tt.age)};
            ++tt.filled;
            return;
        }
    }

    // Step 3. A bucket of live entries keeps them; the move is dropped.
}

// One random draw per position, made when its run starts, so the picks of a
// pass depend only on the seed and the order of the records. Once a record
// has been chosen the rest of its run is skipped; a run whose weights add up
// to less than the drawn number yields nothing.
int pickAndStoreBook(TranspositionTable& tt, RandomGenerator& random, const unsigned char* records, size_t count) {
    u64 lastKey = 0;
    int acc = 0, target = 0, positions = 0;
    bool chosen = false;
    for (size_t i = 0; i < count; ++i) {
        const BookEntry entry = decodeBookEntry(records + i * BOOK_ENTRY_BYTES);
        const u64 key = entry.key();
        if (key != lastKey) {
            ++positions;
            lastKey = key;
            acc = 0;
            target = random.next() % 100 + 1;
            chosen = false;
        } else if (chosen) {
            continue;
        }
        acc += int(entry.weight & 0xff);
        if (acc >= target) {
            storeBookMove(tt, key, entry.move);
            chosen = true;
        }
    }
    return positions;
}
