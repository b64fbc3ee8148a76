#include "records/TextCut.h"

#include <cstring>

bool isUtf8Continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

int utf8SequenceLength(unsigned char c) {
    if (c >= 0xC0 && c <= 0xDF) return 2;
    if (c >= 0xE0 && c <= 0xEF) return 3;
    if (c >= 0xF0 && c <= 0xF7) return 4;
    return 0;
}

namespace {

// Largest cut <= n that does not end inside a multi-byte sequence.
size_t backOffSplitSequence(const unsigned char* s, size_t n) {
    // A sequence is at most 4 bytes, so its lead byte is at most 3 bytes back.
    size_t back = 0;
    while (back < 3 && back < n && isUtf8Continuation(s[n - 1 - back])) ++back;
    if (back == n) return n;  // nothing but continuation bytes: not UTF-8, keep them
    size_t lead = n - 1 - back;
    size_t len = static_cast<size_t>(utf8SequenceLength(s[lead]));
    if (len != 0 && lead + len > n) return lead;  // the sequence runs past the cut
    return n;
}

// A high surrogate written as a 3-byte sequence (ED A0..AF xx) right before the
// cut: its low half was cut off, so drop it too.
size_t backOffLoneHighSurrogate(const unsigned char* s, size_t n) {
    if (n >= 3 && s[n - 3] == 0xED && s[n - 2] >= 0xA0 && s[n - 2] <= 0xAF && isUtf8Continuation(s[n - 1]))
        return n - 3;
    return n;
}

}  // namespace

size_t cutTextLength(const char* text, size_t size, size_t limit) {
    if (size <= limit) return size;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    size_t keep = backOffSplitSequence(s, limit);
    // The text was cut, so a high surrogate at the new end lost its low half.
    return backOffLoneHighSurrogate(s, keep);
}

size_t cutTextInto(char* dst, size_t capacity, const char* src) {
    if (!dst || capacity == 0) return 0;
    if (!src) {
        dst[0] = '\0';
        return 0;
    }
    const size_t keep = cutTextLength(src, strnlen(src, capacity), capacity - 1);
    std::memmove(dst, src, keep);
    dst[keep] = '\0';
    return keep;
}
