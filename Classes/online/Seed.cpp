/*
 * Enciphers and deciphers 16-byte blocks with SEED, using four 256-entry lookup tables derived
 * from the two 8-bit S-boxes. The tables are built on first use and shared by the key schedule and
 * both block functions, which reach them through boxes(). SeedRoundKey() has to run first: it
 * turns the key into 32 words, and encryption walks them in pairs from the front, decryption from
 * the back. The two directions use the same round function, because a Feistel round undoes itself
 * when given the same key words.
 */
#include "online/Seed.h"

#include <array>

// S1(x) = A1 . x^247 + 169 and S2(x) = A2 . x^251 + 56 over GF(2^8) with the
// polynomial x^8 + x^6 + x^5 + x + 1, tabulated.
const uint8_t kSeedS1[256] = {
    169, 133, 214, 211, 84,  29,  172, 37,  93,  67,  24,  30,  81,  252, 202, 99,  40,  68,  32,  157,
    224, 226, 200, 23,  165, 143, 3,   123, 187, 19,  210, 238, 112, 140, 63,  168, 50,  221, 246, 116,
    236, 149, 11,  87,  92,  91,  189, 1,   36,  28,  115, 152, 16,  204, 242, 217, 44,  231, 114, 131,
    155, 209, 134, 201, 96,  80,  163, 235, 13,  182, 158, 79,  183, 90,  198, 120, 166, 18,  175, 213,
    97,  195, 180, 65,  82,  125, 141, 8,   31,  153, 0,   25,  4,   83,  247, 225, 253, 118, 47,  39,
    176, 139, 14,  171, 162, 110, 147, 77,  105, 124, 9,   10,  191, 239, 243, 197, 135, 20,  254, 100,
    222, 46,  75,  26,  6,   33,  107, 102, 2,   245, 146, 138, 12,  179, 126, 208, 122, 71,  150, 229,
    38,  128, 173, 223, 161, 48,  55,  174, 54,  21,  34,  56,  244, 167, 69,  76,  129, 233, 132, 151,
    53,  203, 206, 60,  113, 17,  199, 137, 117, 251, 218, 248, 148, 89,  130, 196, 255, 73,  57,  103,
    192, 207, 215, 184, 15,  142, 66,  35,  145, 108, 219, 164, 52,  241, 72,  194, 111, 61,  45,  64,
    190, 62,  188, 193, 170, 186, 78,  85,  59,  220, 104, 127, 156, 216, 74,  86,  119, 160, 237, 70,
    181, 43,  101, 250, 227, 185, 177, 159, 94,  249, 230, 178, 49,  234, 109, 95,  228, 240, 205, 136,
    22,  58,  88,  212, 98,  41,  7,   51,  232, 27,  5,   121, 144, 106, 42,  154,
};

const uint8_t kSeedS2[256] = {
    56,  232, 45,  166, 207, 222, 179, 184, 175, 96,  85,  199, 68,  111, 107, 91,  195, 98,  51,  181,
    41,  160, 226, 167, 211, 145, 17,  6,   28,  188, 54,  75,  239, 136, 108, 168, 23,  196, 22,  244,
    194, 69,  225, 214, 63,  61,  142, 152, 40,  78,  246, 62,  165, 249, 13,  223, 216, 43,  102, 122,
    39,  47,  241, 114, 66,  212, 65,  192, 115, 103, 172, 139, 247, 173, 128, 31,  202, 44,  170, 52,
    210, 11,  238, 233, 93,  148, 24,  248, 87,  174, 8,   197, 19,  205, 134, 185, 255, 125, 193, 49,
    245, 138, 106, 177, 209, 32,  215, 2,   34,  4,   104, 113, 7,   219, 157, 153, 97,  190, 230, 89,
    221, 81,  144, 220, 154, 163, 171, 208, 129, 15,  71,  26,  227, 236, 141, 191, 150, 123, 92,  162,
    161, 99,  35,  77,  200, 158, 156, 58,  12,  46,  186, 110, 159, 90,  242, 146, 243, 73,  120, 204,
    21,  251, 112, 117, 127, 53,  16,  3,   100, 109, 198, 116, 213, 180, 234, 9,   118, 25,  254, 64,
    18,  224, 189, 5,   250, 1,   240, 42,  94,  169, 86,  67,  133, 20,  137, 155, 176, 229, 72,  121,
    151, 252, 30,  130, 33,  140, 27,  95,  119, 84,  178, 29,  37,  79,  0,   70,  237, 88,  82,  235,
    126, 218, 201, 253, 48,  149, 101, 60,  182, 228, 187, 124, 14,  80,  57,  38,  50,  132, 105, 147,
    55,  231, 36,  164, 203, 83,  10,  135, 217, 76,  131, 143, 206, 59,  74,  183,
};

namespace {

// Masks of the G function: byte j of the output takes, from each S-box output,
// the bits of one of these masks.
constexpr uint32_t kM0 = 0xfc, kM1 = 0xf3, kM2 = 0xcf, kM3 = 0x3f;

// Arguments go from the highest byte to the lowest and must already fit in 8 bits, since nothing
// is masked here: pack(1, 2, 3, 4) is 0x01020304.
constexpr uint32_t pack(uint32_t b3, uint32_t b2, uint32_t b1, uint32_t b0) {
    return (b3 << 24) | (b2 << 16) | (b1 << 8) | b0;
}

// The four extended S-boxes: G(X3||X2||X1||X0) = SS3[X3]^SS2[X2]^SS1[X1]^SS0[X0].
struct ExtendedBoxes {
    std::array<uint32_t, 256> ss0{}, ss1{}, ss2{}, ss3{};
};

// The mask order shifts by one place from table to table, so in each output byte the four tables
// contribute through four different masks. For x = 0, a is 169 (0xa9) and ss0[0] becomes
// 0x2989a1a8: 0xa9 & 0x3f = 0x29, & 0xcf = 0x89, & 0xf3 = 0xa1, & 0xfc = 0xa8.
ExtendedBoxes makeExtendedBoxes() {
    ExtendedBoxes t;
    for (int x = 0; x < 256; ++x) {
        const uint32_t a = kSeedS1[x], b = kSeedS2[x];
        t.ss0[x] = pack(a & kM3, a & kM2, a & kM1, a & kM0);
        t.ss1[x] = pack(b & kM0, b & kM3, b & kM2, b & kM1);
        t.ss2[x] = pack(a & kM1, a & kM0, a & kM3, a & kM2);
        t.ss3[x] = pack(b & kM2, b & kM1, b & kM0, b & kM3);
    }
    return t;
}

const ExtendedBoxes& boxes() {
    // A function-local static is built once, on the first call, and C++ makes that initialisation
    // thread-safe.
    static const ExtendedBoxes t = makeExtendedBoxes();
    return t;
}

inline uint32_t gFunction(const ExtendedBoxes& t, uint32_t x) {
    return t.ss0[x & 0xff] ^ t.ss1[(x >> 8) & 0xff] ^ t.ss2[(x >> 16) & 0xff] ^ t.ss3[x >> 24];
}

// KC_i = the golden-ratio constant rotated left by i bits.
constexpr uint32_t kc(int i) {
    // i must lie in 0..31. Zero is handled apart because it would shift a 32-bit value right by
    // 32, which is undefined. For i = 1 the top bit wraps round and the result is 0x3c6ef373.
    constexpr uint32_t kKeyConstant0 = 0x9e3779b9u;
    return i == 0 ? kKeyConstant0 : ((kKeyConstant0 << i) | (kKeyConstant0 >> (32 - i)));
}

inline uint32_t load32(const uint8_t* p) {
    // The casts come before the shifts because a uint8_t would otherwise be promoted to signed
    // int, and a byte of 0x80 or more shifted by 24 would not fit it.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

inline void store32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// One Feistel round: (l0, l1) ^= F(k0, k1, r0, r1).
inline void round(const ExtendedBoxes& t, uint32_t& l0, uint32_t& l1, uint32_t r0, uint32_t r1,
                  const uint32_t* k) {
    // r0, r1 and the key words are only read, so a second call with the same values yields the
    // same c and d and the XOR restores l0 and l1. That is why decryption needs no inverse of G.
    // The steps feed c and d into each other and cannot be reordered; the additions wrap modulo
    // 2^32.
    uint32_t c = r0 ^ k[0];
    uint32_t d = r1 ^ k[1];
    d ^= c;
    d = gFunction(t, d);
    c += d;
    c = gFunction(t, c);
    d += c;
    d = gFunction(t, d);
    c += d;
    l0 ^= c;
    l1 ^= d;
}

}  // namespace

void SeedRoundKey(uint32_t roundKey[kSeedRoundKeyWords], const uint8_t key[16]) {
    const ExtendedBoxes& t = boxes();
    uint32_t a = load32(key), b = load32(key + 4), c = load32(key + 8), d = load32(key + 12);
    for (int i = 0; i < 16; ++i) {
        // Round i owns words 2 * i and 2 * i + 1. Sums and differences are meant to wrap as
        // unsigned 32-bit values.
        roundKey[2 * i] = gFunction(t, a + c - kc(i));
        roundKey[2 * i + 1] = gFunction(t, b - d + kc(i));
        if (i % 2 == 0) {
            // A||B rotated right by 8 bits.
            const uint32_t na = (a >> 8) | (b << 24);
            // Still needs the old a, so the new one waits in na. A = 0x01020304, B = 0x05060708
            // becomes A = 0x08010203, B = 0x04050607.
            b = (b >> 8) | (a << 24);
            a = na;
        } else {
            // C||D rotated left by 8 bits.
            const uint32_t nc = (c << 8) | (d >> 24);
            d = (d << 8) | (c >> 24);
            c = nc;
        }
    }
}

void SeedEncrypt(uint8_t block[kSeedBlockSize], const uint32_t roundKey[kSeedRoundKeyWords]) {
    const ExtendedBoxes& t = boxes();
    uint32_t l0 = load32(block), l1 = load32(block + 4);
    uint32_t r0 = load32(block + 8), r1 = load32(block + 12);
    // Two rounds per pass with the halves trading roles in the arguments, which saves moving them.
    // The pass at i = 0 uses key words 0 to 3, the one at i = 14 words 28 to 31.
    for (int i = 0; i < 16; i += 2) {
        round(t, l0, l1, r0, r1, roundKey + 2 * i);
        round(t, r0, r1, l0, l1, roundKey + 2 * i + 2);
    }
    // After an even number of rounds the halves are where they started; the
    // output is R16 || L16, i.e. the last round is not swapped.
    store32(block, r0);
    store32(block + 4, r1);
    store32(block + 8, l0);
    store32(block + 12, l1);
}

void SeedDecrypt(uint8_t block[kSeedBlockSize], const uint32_t roundKey[kSeedRoundKeyWords]) {
    const ExtendedBoxes& t = boxes();
    uint32_t l0 = load32(block), l1 = load32(block + 4);
    uint32_t r0 = load32(block + 8), r1 = load32(block + 12);
    // Runs the key pairs backwards: i = 15 takes words 30, 31 and then 28, 29, and i = 1 ends with
    // 2, 3 and then 0, 1. Encryption stored its halves swapped, so the half its last round changed
    // is loaded into l0, l1 and is the first to be undone here.
    for (int i = 15; i > 0; i -= 2) {
        round(t, l0, l1, r0, r1, roundKey + 2 * i);
        round(t, r0, r1, l0, l1, roundKey + 2 * i - 2);
    }
    // The swapped store puts the recovered left half back in front.
    store32(block, r0);
    store32(block + 4, r1);
    store32(block + 8, l0);
    store32(block + 12, l1);
}
