// The built-in book, embedded in the program as the bytes of
// data/internal_book.bin and read where it lies.
#include "book/book.h"
#include "engine/engine.h"

#ifndef QEL_INTERNAL_BOOK_FILE
#error "QEL_INTERNAL_BOOK_FILE must name the book's data file"
#endif

// The assembler copies the file into read-only data, so the build does not
// turn 1.2 MB of bytes into source text.
asm(".section .rodata\n"
    ".balign 16\n"
    ".globl qelInternalBookBytes\n"
    "qelInternalBookBytes:\n"
    ".incbin \"" QEL_INTERNAL_BOOK_FILE "\"\n"
    ".globl qelInternalBookEnd\n"
    "qelInternalBookEnd:\n"
    ".previous\n");

extern "C" const unsigned char qelInternalBookBytes[];
extern "C" const unsigned char qelInternalBookEnd[];

const unsigned char* internalBookRecords() { return qelInternalBookBytes; }

size_t internalBookBytes() { return size_t(qelInternalBookEnd - qelInternalBookBytes); }

// Every record is read in array order; the number of positions is not needed.
void Engine::loadInternalBook() {
    pickAndStoreBook(tt, sharedRandom(), internalBookRecords(), internalBookBytes() / BOOK_ENTRY_BYTES);
}
