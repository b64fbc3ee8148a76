// SEED-CBC with PKCS#5 padding: the game's CRecInfo coding against OpenSSL's
// EVP "SEED-CBC" from the legacy provider, on the same data in the same run.
// Each iteration is a whole call as the game makes it: key schedule, padding,
// CBC over the message.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "GameSettings.h"
#include "online/CRecInfo.h"

namespace {

// Measures two implementations of one cipher mode over the same generated bytes, so that their
// throughput figures can be set side by side. The encrypt and decrypt benchmarks share the key,
// this IV and the message generator. Buffers, contexts and the ciphertext to be decrypted are
// prepared before the timed loops. The OpenSSL benchmarks also check their results before timing:
// encryption must match the game's output byte for byte, and decryption must give back the input's
// length.
const unsigned char kIv[16] = {};

const EVP_CIPHER* opensslSeedCbc() {
    // The static initialiser runs once, on the first call, and the fetched cipher is kept for the
    // life of the process. Both OpenSSL benchmarks make an untimed call before their loop, so
    // loading the providers and fetching stay out of the measurements.
    static const EVP_CIPHER* cipher = [] {
        OSSL_PROVIDER_load(nullptr, "legacy");
        // Once a provider has been loaded explicitly, OpenSSL no longer loads the default one by
        // itself, so it is named here too.
        OSSL_PROVIDER_load(nullptr, "default");
        const EVP_CIPHER* c = EVP_CIPHER_fetch(nullptr, "SEED-CBC", nullptr);
        if (!c) {
            std::fprintf(stderr, "OpenSSL has no SEED-CBC (legacy provider missing)\n");
            std::abort();
        }
        return c;
    }();
    return cipher;
}

std::string message(size_t n) {
    std::string s(n, '\0');
    // Repeatable bytes: 7, 138, 13 (269 & 0xff) and so on. As 131 is odd, the pattern repeats only
    // after 256 bytes.
    for (size_t i = 0; i < n; ++i) s[i] = char((i * 131 + 7) & 0xff);
    return s;
}

int opensslEncrypt(EVP_CIPHER_CTX* ctx, const std::string& in, unsigned char* out) {
    int n = 0, tail = 0;
    EVP_EncryptInit_ex(ctx, opensslSeedCbc(), nullptr,
                       reinterpret_cast<const unsigned char*>(settings::kSeedKey), kIv);
    EVP_EncryptUpdate(ctx, out, &n, reinterpret_cast<const unsigned char*>(in.data()), int(in.size()));
    // Writes the padded last block behind the n bytes already out: for 120 bytes, Update gives 112
    // and Final 16, 128 in all.
    EVP_EncryptFinal_ex(ctx, out + n, &tail);
    return n + tail;
}

int opensslDecrypt(EVP_CIPHER_CTX* ctx, const unsigned char* in, int len, unsigned char* out) {
    int n = 0, tail = 0;
    EVP_DecryptInit_ex(ctx, opensslSeedCbc(), nullptr,
                       reinterpret_cast<const unsigned char*>(settings::kSeedKey), kIv);
    EVP_DecryptUpdate(ctx, out, &n, in, len);
    // Final checks and strips the padding. The -1 can't equal an input size, so the caller's
    // length check catches a failure.
    if (EVP_DecryptFinal_ex(ctx, out + n, &tail) != 1) return -1;
    return n + tail;
}

void BM_GameEncrypt(benchmark::State& state) {
    const std::string in = message(size_t(state.range(0)));
    std::vector<char> out(CRecInfo::kEncryptWorkSize);
    const char* iv = reinterpret_cast<const char*>(kIv);
    for (auto _ : state) {
        const int n = CRecInfo::SEED_CBC_PKCS5_ENCRYPT(settings::kSeedKey, iv, in.data(), int(in.size()),
                                                       out.data(), int(out.size()));
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_OpensslEncrypt(benchmark::State& state) {
    const std::string in = message(size_t(state.range(0)));
    // Padding adds 1 to 16 bytes, so 32 spare bytes are enough.
    std::vector<unsigned char> out(in.size() + 32);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // Same data, same answer.
    std::vector<char> mine(CRecInfo::kEncryptWorkSize);
    const int m = CRecInfo::SEED_CBC_PKCS5_ENCRYPT(settings::kSeedKey, reinterpret_cast<const char*>(kIv),
                                                   in.data(), int(in.size()), mine.data(), int(mine.size()));
    const int o = opensslEncrypt(ctx, in, out.data());
    // The lengths are compared first, so memcmp runs only when both outputs are equally long.
    // After SkipWithError the timed loop does not run.
    if (m != o || std::memcmp(mine.data(), out.data(), size_t(m)) != 0) state.SkipWithError("outputs differ");
    for (auto _ : state) {
        const int n = opensslEncrypt(ctx, in, out.data());
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_GameDecrypt(benchmark::State& state) {
    const std::string in = message(size_t(state.range(0)));
    std::vector<char> cipher(CRecInfo::kEncryptWorkSize), out(CRecInfo::kDecryptWorkSize);
    const char* iv = reinterpret_cast<const char*>(kIv);
    const int c = CRecInfo::SEED_CBC_PKCS5_ENCRYPT(settings::kSeedKey, iv, in.data(), int(in.size()),
                                                   cipher.data(), int(cipher.size()));
    for (auto _ : state) {
        const int n = CRecInfo::SEED_CBC_PKCS5_DECRYPT(settings::kSeedKey, iv, cipher.data(), c, out.data(),
                                                       int(out.size()));
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    // Counts plaintext bytes, as the encrypt benchmarks do, not the longer ciphertext, so the
    // rates of both directions compare.
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_OpensslDecrypt(benchmark::State& state) {
    const std::string in = message(size_t(state.range(0)));
    std::vector<unsigned char> cipher(in.size() + 32), out(in.size() + 32);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    const int c = opensslEncrypt(ctx, in, cipher.data());
    if (opensslDecrypt(ctx, cipher.data(), c, out.data()) != int(in.size()))
        state.SkipWithError("decrypt failed");
    for (auto _ : state) {
        const int n = opensslDecrypt(ctx, cipher.data(), c, out.data());
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

// A request-sized message, a full JSON buffer's worth, and the largest the
// encryption work area takes.
#define SIZES Arg(120)->Arg(4080)->Arg(10208)
// The sizes pad to 128, 4096 and 10224 bytes; the last two are already multiples of 16 and gain a
// whole block.
BENCHMARK(BM_GameEncrypt)->SIZES;
BENCHMARK(BM_OpensslEncrypt)->SIZES;
BENCHMARK(BM_GameDecrypt)->SIZES;
BENCHMARK(BM_OpensslDecrypt)->SIZES;

}  // namespace
