#pragma once

#include <cstddef>
#include <string>

// base64 with the standard alphabet and "=" padding, no line breaks.

// True for the characters of the alphabet: letters, digits, '+' and '/'.
bool isBase64(unsigned char c);

std::string base64_encode(const unsigned char* bytes, size_t count);
inline std::string base64_encode(const std::string& bytes) {
    return base64_encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// Decodes up to the end of the text, the first '=' or the first character
// outside the alphabet, whichever comes first. A final group of two or three
// characters gives one or two bytes; a lone final character gives nothing.
std::string base64_decode(const std::string& text);
