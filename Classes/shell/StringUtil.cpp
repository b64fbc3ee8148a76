/*
 * Parses a bracketed text table into a key-to-text map and answers look-ups from it. loadTxt reads
 * the file's bytes and passes them to addEntries, which walks them with nextPair; that cuts each
 * key and value to its buffer and trims both in place. The trim tests single bytes and leans on
 * endOfCharacter where the kept byte may lie inside a UTF-8 character. Entries add up over several
 * loads until clear() is called.
 */
#include "shell/StringUtil.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "records/TextCut.h"

namespace {

// Copies at most `limit` of the `count` bytes at `src` into `dst` and
// terminates it; the cut does not split a UTF-8 character. Returns the bytes copied.
int copyCut(char* dst, const char* src, int count, int limit) {
    const size_t n = cutTextLength(src, static_cast<size_t>(count), static_cast<size_t>(limit));
    if (n > 0) std::memcpy(dst, src, n);
    dst[n] = '\0';
    return static_cast<int>(n);
}

}  // namespace

StringUtil* StringUtil::instance() {
    static StringUtil* util = new StringUtil();
    return util;
}

void StringUtil::loadTxt(const char* language) {
    if (language == nullptr) return;
    char name[64];
    std::snprintf(name, sizeof name, "%s.txt", language);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(name);
    if (path.empty()) return;
    std::vector<uint8_t> raw;
    if (!files->getDataFromFile(path, raw)) return;
    addEntries(reinterpret_cast<const char*>(raw.data()), raw.size());
}

void StringUtil::addEntries(const char* data, size_t size) {
    // A terminated copy: the text ends at its end or at the first 0 / 0xFD.
    std::vector<char> text(data, data + size);
    // Guarantees that getSize finds an end even when the data holds neither 0 nor 0xFD.
    text.push_back('\0');
    const int textSize = getSize(text.data());
    char key[kKeyBufferSize];
    char value[kValueBufferSize];
    int p = 0;
    while (p < textSize) {
        std::memset(key, 0, sizeof key);
        std::memset(value, 0, sizeof value);
        // For "[A]x[B]y" the first call returns 4, the position of the next '[', and the second
        // returns 8, the size, which ends the loop. A result other than -1 is past p, so the loop
        // cannot stall.
        p = nextPair(text.data(), textSize, p, key, value);
        if (p < 0) break;
        texts_[key] = std::string(value, static_cast<size_t>(getSize(value)));
    }
}

const std::string& StringUtil::getText(const char* key) const {
    // Static because callers get a reference, which must outlive the call.
    static const std::string empty;
    if (key == nullptr) return empty;
    auto it = texts_.find(key);
    return it == texts_.end() ? empty : it->second;
}

bool StringUtil::hasText(const char* key) const {
    return key != nullptr && texts_.count(key) != 0;
}

int StringUtil::getSize(const char* text) {
    int n = 0;
    while (text[n] != '\0' && static_cast<unsigned char>(text[n]) != 0xFD) ++n;
    return n;
}

int StringUtil::indexOf(const char* text, int size, int start, char ch) {
    for (int i = start < 0 ? 0 : start; i < size; ++i)
        if (text[i] == ch) return i;
    return -1;
}

int StringUtil::NonEscapedIndexOf(const char* text, int start, char ch) {
    return indexOf(text, getSize(text), start, ch);
}

int StringUtil::getNextKeyValuePair(const char* text, int start, char* key, char* value) {
    return nextPair(text, getSize(text), start, key, value);
}

int StringUtil::nextPair(const char* text, int size, int start, char* key, char* value) {
    const int open = indexOf(text, size, start, '[');
    if (open < 0) return -1;
    const int close = indexOf(text, size, open + 1, ']');
    if (close < 0) return -1;
    int keyLength = copyCut(key, text + open + 1, close - open - 1, kMaxKeyBytes);
    utf8_trim(key, keyLength);
    int next = indexOf(text, size, close + 1, '[');
    if (next < 0) next = size;
    // The value runs up to the next '[' or the end of the text, so a value cannot contain '['.
    int valueLength = copyCut(value, text + close + 1, next - close - 1, kMaxValueBytes);
    utf8_trim(value, valueLength);
    return next;
}

bool StringUtil::isspace_unicode1(unsigned char byte) {
    return (byte >= 9 && byte <= 13) || byte == 32 || byte == 0x85 || byte == 0xA0;
}

// Steps back at most three bytes to find the lead byte. For E5 A0 85 with index 1, the lead is one
// back with length 3, so the last byte is 1 - 1 + 3 - 1 = 2. A character cut short by the buffer's
// end yields length - 1.
int StringUtil::endOfCharacter(const char* buffer, int length, int index) {
    if (!isUtf8Continuation(static_cast<unsigned char>(buffer[index]))) return index;
    for (int back = 1; back <= 3 && index - back >= 0; ++back) {
        const unsigned char c = static_cast<unsigned char>(buffer[index - back]);
        if (isUtf8Continuation(c)) continue;
        const int len = utf8SequenceLength(c);
        if (len <= back) return index;  // not inside a character
        const int last = index - back + len - 1;
        return last < length ? last : length - 1;
    }
    return index;
}

void StringUtil::eraseFrom(char* buffer, int& length, int index) {
    for (int i = index + 1; i < length; ++i) buffer[i] = '\0';
    length = index + 1;
}

// With two spaces and "ab", length 4 and index 2, "ab" moves to the front, bytes 2 and 3 become
// zero and the length becomes 2. The ranges may overlap, hence memmove.
void StringUtil::eraseTo(char* buffer, int& length, int index) {
    if (index <= 0) return;
    if (index > length) index = length;
    std::memmove(buffer, buffer + index, static_cast<size_t>(length - index));
    for (int i = length - index; i < length; ++i) buffer[i] = '\0';
    length -= index;
}

void StringUtil::utf8_trim_from(char* buffer, int& length, int index) {
    if (index < 0 || index >= length || !isspace_unicode1(static_cast<unsigned char>(buffer[index]))) return;
    int r = index;
    while (r > 0 && isspace_unicode1(static_cast<unsigned char>(buffer[r - 1]))) --r;
    // The kept byte may be the inner byte of a character whose later bytes
    // also look like whitespace (U+5805 is E5 A0 85): keep the whole character.
    r = endOfCharacter(buffer, length, r);
    eraseFrom(buffer, length, r);
}

void StringUtil::utf8_trim_to(char* buffer, int& length, int index) {
    if (index < 0 || index >= length || !isspace_unicode1(static_cast<unsigned char>(buffer[index]))) return;
    int s = index;
    while (s < length && isspace_unicode1(static_cast<unsigned char>(buffer[s]))) ++s;
    eraseTo(buffer, length, s);
}

// The end goes first and leaves at least one byte, so a text of three spaces shrinks to one, which
// the start step then removes, giving length 0.
void StringUtil::utf8_trim(char* buffer, int& length) {
    if (length <= 0) return;
    utf8_trim_from(buffer, length, length - 1);
    utf8_trim_to(buffer, length, 0);
}
