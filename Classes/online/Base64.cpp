/*
 * Converts between bytes and base64 text by packing three bytes into 24 bits and cutting them into
 * four 6-bit values, or the reverse. Encoder and decoder keep no state between calls.
 */
#include "online/Base64.h"

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverse of kAlphabet, so the two must change together: 'a' gives 26, '/' gives 63, and -1 marks
// a character outside it.
int sextet(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

bool isBase64(unsigned char c) {
    return sextet(c) >= 0;
}

std::string base64_encode(const unsigned char* bytes, size_t count) {
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((count + 2) / 3 * 4);
    size_t i = 0;
    // Written as i + 3 because count - 3 would wrap around for inputs under three bytes.
    for (; i + 3 <= count; i += 3) {
        const unsigned v = (unsigned(bytes[i]) << 16) | (unsigned(bytes[i + 1]) << 8) | bytes[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    const size_t rest = count - i;
    if (rest == 1) {
        // The missing bytes count as zero bits: the single byte 0xFF gives 63 and 48, so "/w==".
        const unsigned v = unsigned(bytes[i]) << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        const unsigned v = (unsigned(bytes[i]) << 16) | (unsigned(bytes[i + 1]) << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::string base64_decode(const std::string& text) {
    std::string out;
    out.reserve(text.size() / 4 * 3 + 2);
    unsigned group = 0;
    int have = 0;
    for (unsigned char c : text) {
        const int v = sextet(c);
        if (v < 0) break;  // '=' or anything outside the alphabet ends the input
        group = (group << 6) | unsigned(v);
        if (++have == 4) {
            out += char((group >> 16) & 0xff);
            out += char((group >> 8) & 0xff);
            out += char(group & 0xff);
            group = 0;
            have = 0;
        }
    }
    if (have == 2) {
        // Two characters carry 12 bits, of which the low 4 are filler: "/w" gives 0xFF0, shifted
        // to 0xFF. Three carry 18 bits with 2 of filler, hence the shifts by 10 and 2.
        out += char((group >> 4) & 0xff);
    } else if (have == 3) {
        out += char((group >> 10) & 0xff);
        out += char((group >> 2) & 0xff);
    }
    return out;
}
