#include "online/CRecInfo.h"

#include <cstdint>
#include <cstring>

#include "GameSettings.h"
#include "online/Base64.h"
#include "online/Seed.h"

namespace {

constexpr size_t constLength(const char* s) { return *s ? 1 + constLength(s + 1) : 0; }
static_assert(constLength(settings::kSeedKey) == CRecInfo::kKeySize,
              "the payload key setting must be 16 characters");

const char kZeroIv[CRecInfo::kBlockSize] = {};

inline void xorBlock(uint8_t* dst, const uint8_t* src) {
    for (int i = 0; i < CRecInfo::kBlockSize; ++i) dst[i] ^= src[i];
}

}  // namespace

CRecInfo* CRecInfo::s_instance = nullptr;

CRecInfo* CRecInfo::sharedInstance() {
    if (!s_instance) s_instance = new CRecInfo();
    return s_instance;
}

void CRecInfo::CloseInstance() {
    delete s_instance;
    s_instance = nullptr;
}

int CRecInfo::SEED_CBC_PKCS5_ENCRYPT(const char* key, const char* iv, const char* src, int len,
                                     char* dst, int dstSize) {
    if (!key || !iv || !dst || len < 0 || (len > 0 && !src)) return -1;
    const int pad = kBlockSize - len % kBlockSize;
    if (len > kEncryptWorkSize - pad) return -1;
    const int total = len + pad;
    if (total > dstSize) return -1;

    uint32_t roundKey[kSeedRoundKeyWords];
    SeedRoundKey(roundKey, reinterpret_cast<const uint8_t*>(key));

    uint8_t work[kEncryptWorkSize];
    if (len > 0) std::memcpy(work, src, size_t(len));
    std::memset(work + len, pad, size_t(pad));

    const uint8_t* chain = reinterpret_cast<const uint8_t*>(iv);
    for (int off = 0; off < total; off += kBlockSize) {
        uint8_t* block = work + off;
        xorBlock(block, chain);
        SeedEncrypt(block, roundKey);
        chain = block;
    }
    std::memcpy(dst, work, size_t(total));
    return total;
}

int CRecInfo::SEED_CBC_PKCS5_DECRYPT(const char* key, const char* iv, const char* src, int len,
                                     char* dst, int dstSize) {
    if (!key || !iv || !src || !dst) return -1;
    if (len <= 0 || len % kBlockSize != 0 || len > kDecryptWorkSize || len > dstSize) return -1;

    uint32_t roundKey[kSeedRoundKeyWords];
    SeedRoundKey(roundKey, reinterpret_cast<const uint8_t*>(key));

    uint8_t work[kDecryptWorkSize];
    std::memcpy(work, src, size_t(len));

    uint8_t chain[kBlockSize];
    uint8_t kept[kBlockSize];
    std::memcpy(chain, iv, kBlockSize);
    for (int off = 0; off < len; off += kBlockSize) {
        uint8_t* block = work + off;
        std::memcpy(kept, block, kBlockSize);
        SeedDecrypt(block, roundKey);
        xorBlock(block, chain);
        std::memcpy(chain, kept, kBlockSize);
    }
    std::memcpy(dst, work, size_t(len));

    const int pad = work[len - 1];
    if (pad < 1 || pad > kBlockSize) return -1;
    for (int i = len - pad; i < len; ++i) {
        if (work[i] != pad) return -1;
    }
    return len - pad;
}

std::string CRecInfo::makeJsonData(const Json::Value& document) {
    Json::StyledWriter writer;
    const std::string text = writer.write(document);
    if (text.size() >= size_t(kJsonBufferSize)) return std::string();

    char cipher[kJsonBufferSize] = {};
    const int n = SEED_CBC_PKCS5_ENCRYPT(settings::kSeedKey, kZeroIv, text.data(), int(text.size()),
                                         cipher, kJsonBufferSize);
    if (n < 0) return std::string();
    return base64_encode(reinterpret_cast<const unsigned char*>(cipher), size_t(n));
}

std::string CRecInfo::decriptJsonData(const std::string& body) {
    const std::string cipher = base64_decode(body);
    if (cipher.empty() || cipher.size() > size_t(kJsonBufferSize)) return std::string();

    char plain[kJsonBufferSize] = {};
    const int n = SEED_CBC_PKCS5_DECRYPT(settings::kSeedKey, kZeroIv, cipher.data(), int(cipher.size()),
                                         plain, kJsonBufferSize);
    if (n < 0) return std::string();
    return std::string(plain, size_t(n));
}
