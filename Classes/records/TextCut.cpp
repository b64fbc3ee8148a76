#include "records/TextCut.h"

#include <cstring>

namespace {

bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Length of the sequence a lead byte starts, or 0 for a byte that leads nothing.
size_t sequenceLength(unsigned char c) {
    if (c >= 0xC0 && c <= 0xDF) return 2;
    if (c >= 0xE0 && c <= 0xEF) return 3;
    if (c >= 0xF0 && c <= 0xF7) return 4;
    return 0;
}

// Largest cut <= n that does not end inside a multi-byte sequence.
size_t backOffSplitSequence(const unsigned char* s, size_t n) {
    // A sequence is at most 4 bytes, so its lead byte is at most 3 bytes back.
    size_t back = 0;
    while (back < 3 && back < n && isContinuation(s[n - 1 - back])) ++back;
    if (back == n) return n;  // nothing but continuation bytes: not UTF-8, keep them
    size_t lead = n - 1 - back;
    size_t len = sequenceLength(s[lead]);
    if (len != 0 && lead + len > n) return lead;  // the sequence runs past the cut
    return n;
}

// A high surrogate written as a 3-byte sequence (ED A0..AF xx) right before the
// cut: its low half was cut off, so drop it too.
size_t backOffLoneHighSurrogate(const unsigned char* s, size_t n) {
    if (n >= 3 && s[n - 3] == 0xED && s[n - 2] >= 0xA0 && s[n - 2] <= 0xAF && isContinuation(s[n - 1]))
        return n - 3;
    return n;
}

}  // namespace

size_t cutTextInto(char* dst, size_t capacity, const char* src) {
    if (!dst || capacity == 0) return 0;
    if (!src) {
        dst[0] = '\0';
        return 0;
    }
    size_t len = strnlen(src, capacity);
    size_t keep = len;
    if (len >= capacity) {
        const unsigned char* s = reinterpret_cast<const unsigned char*>(src);
        keep = backOffSplitSequence(s, capacity - 1);
        // The text was cut, so a high surrogate at the new end lost its low half.
        keep = backOffLoneHighSurrogate(s, keep);
    }
    std::memmove(dst, src, keep);
    dst[keep] = '\0';
    return keep;
}
