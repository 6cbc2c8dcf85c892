// The book file: read whole, checked for the initial position's record, and
// loaded over the built-in book's entries.
#include <string>

#include "book/book.h"
#include "core/format.h"
#include "core/random.h"
#include "core/whole_file.h"
#include "engine/engine.h"

void Engine::loadBookFile() {
    // Step 1. Only a named file that is there.
    if (ownBook != 1 || bookFile.empty() || !fileExists(bookFile)) return;

    // Step 2 and 3. The whole file; a last record of fewer than 16 bytes is
    // dropped. Only a regular file is read: a directory, a pipe, a device or
    // a file too large for memory is refused like one that cannot be opened.
    FileBytes file;
    if (readWholeFile(bookFile, file) != FileReadStatus::OK) {
        sendLine("cannot open opening book " + bookFile);
        return;
    }
    const size_t records = file.size / BOOK_ENTRY_BYTES;

    // Step 4. A book of this engine holds the initial position.
    bool marked = false;
    for (size_t i = 0; i < records && !marked; ++i)
        marked = decodeBookEntry(file.data.get() + i * BOOK_ENTRY_BYTES).key() == BOOK_MARKER_KEY;
    if (!marked) {
        sendLine(bookFile + " is not a valid Qel opening book");
        return;
    }

    // Step 5 and 6.
    const int positions = pickAndStoreBook(tt, sharedRandom(), file.data.get(), records);
    sendLine("info book positions " + intToString(positions) + " moves " + uintToString(unsigned(records)));
}
