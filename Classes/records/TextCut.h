#pragma once

#include <cstddef>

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
