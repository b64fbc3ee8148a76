#pragma once

#include <cstdint>

// The SEED block cipher (128-bit block, 128-bit key, 16 rounds) as RFC 4269
// describes it. Key and block bytes are taken as big-endian 32-bit words.

// Number of 32-bit words of the expanded key: two per round.
constexpr int kSeedRoundKeyWords = 32;
constexpr int kSeedBlockSize = 16;

// Expands the 16 key bytes into the 32 round-key words.
void SeedRoundKey(uint32_t roundKey[kSeedRoundKeyWords], const uint8_t key[16]);

// Encrypts / decrypts one 16-byte block in place.
void SeedEncrypt(uint8_t block[kSeedBlockSize], const uint32_t roundKey[kSeedRoundKeyWords]);
void SeedDecrypt(uint8_t block[kSeedBlockSize], const uint32_t roundKey[kSeedRoundKeyWords]);

// The two 8-bit S-boxes the extended tables are built from (exposed so the
// tests can check them against their algebraic definition).
extern const uint8_t kSeedS1[256];
extern const uint8_t kSeedS2[256];
