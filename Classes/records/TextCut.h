#pragma once

#include <cstddef>

// The one UTF-8 cut of the game: every text from outside that goes into a
// fixed buffer, and every entry of the text tables, is cut here.

// True for a UTF-8 continuation byte (10xxxxxx).
bool isUtf8Continuation(unsigned char byte);
// Length of the sequence a UTF-8 lead byte starts (2-4), 0 for a byte that
// leads no multi-byte sequence.
int utf8SequenceLength(unsigned char lead);

// How many of the `size` bytes at `text` a cut to at most `limit` bytes keeps:
// all of them when they fit, else at most `limit`, moved back so that no
// UTF-8 character (nor a UTF-16 surrogate pair written as two 3-byte
// sequences) is split. Bytes that are not UTF-8 count as characters of their
// own. Reads no byte at or after text + min(size, limit).
size_t cutTextLength(const char* text, size_t size, size_t limit);

// Copies a NUL-terminated text from outside (the host, the servers, files) into a
// fixed buffer of `capacity` bytes, terminator included. A longer text is cut to
// capacity - 1 bytes, moved back so that no UTF-8 character (nor a UTF-16
// surrogate pair written as two 3-byte sequences) is split. Bytes that are not
// UTF-8 are copied as they are; the cut never reads more than `capacity` bytes
// of `src`. A null `src` gives an empty text. Returns the number of bytes kept.
size_t cutTextInto(char* dst, size_t capacity, const char* src);

template <size_t N>
size_t cutTextInto(char (&dst)[N], const char* src) {
    return cutTextInto(dst, N, src);
}
