#pragma once

#include <map>
#include <string>

// The sentences the popups show, in the player's language, read once from the
// text table "<language>.txt" («[KEY]value» entries, UTF-8).
//
// Limits: a key holds at most kMaxKeyBytes bytes and a value at most
// kMaxValueBytes bytes, counted before trimming; longer ones are cut (at a
// character boundary when the text is UTF-8), never written past a buffer.
class StringUtil {
public:
    static constexpr int kKeyBufferSize = 100;
    static constexpr int kValueBufferSize = 1000;
    static constexpr int kMaxKeyBytes = kKeyBufferSize - 2;
    static constexpr int kMaxValueBytes = kValueBufferSize - 2;

    static StringUtil* instance();

    // Reads "<language>.txt" through the engine's resource look-up and adds
    // every entry (a later entry replaces an earlier one with the same key).
    // An unreadable file adds nothing.
    void loadTxt(const char* language);
    // The text stored for `key`, or an empty text when the table lacks it.
    const std::string& getText(const char* key) const;
    bool hasText(const char* key) const;
    // Forgets every entry.
    void clear() { texts_.clear(); }
    const std::map<std::string, std::string>& texts() const { return texts_; }

    // Adds every entry of an in-memory table, as loadTxt does for a file.
    void addEntries(const char* data, size_t size);

    // --- byte-string helpers (all stop at the first 0 or 0xFD byte) ---

    // Reads the entry at or after `start` into `key` (kKeyBufferSize bytes)
    // and `value` (kValueBufferSize bytes), both trimmed and zero-terminated.
    // Returns the position after the entry's value, or -1 when there is none.
    static int getNextKeyValuePair(const char* text, int start, char* key, char* value);
    // Position of the first `ch` at or after `start`, or -1.
    static int NonEscapedIndexOf(const char* text, int start, char ch);
    // Bytes before the first 0 or 0xFD.
    static int getSize(const char* text);

    // Whitespace bytes: 9-13, 32, 0x85 and 0xA0.
    static bool isspace_unicode1(unsigned char byte);
    // Trims `buffer` of `length` bytes in place: a trailing run of whitespace
    // keeps only its first byte, a leading run is removed. When that first byte
    // is inside a multi-byte UTF-8 character, the whole character is kept.
    static void utf8_trim(char* buffer, int& length);
    // End step of the trim, scanning backwards from `index` (the last byte).
    static void utf8_trim_from(char* buffer, int& length, int index);
    // Clears the bytes after `index`; the length becomes index + 1.
    static void eraseFrom(char* buffer, int& length, int index);
    // Start step of the trim, scanning forwards from `index` (the first byte).
    static void utf8_trim_to(char* buffer, int& length, int index);
    // Removes the first `index` bytes, clearing the freed ones at the end.
    static void eraseTo(char* buffer, int& length, int index);

private:
    StringUtil() = default;
    static int indexOf(const char* text, int size, int start, char ch);
    static int nextPair(const char* text, int size, int start, char* key, char* value);
    // Last byte of the UTF-8 character that byte `index` belongs to.
    static int endOfCharacter(const char* buffer, int length, int index);

    std::map<std::string, std::string> texts_;
};
