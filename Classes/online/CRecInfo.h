#pragma once

#include <string>

#include <json/json.h>

// The update and notice service client, and the payload coding it uses: the
// service exchanges JSON documents as base64 text of SEED-CBC ciphertext with
// PKCS#5 padding, the key from the build settings and a zero IV.
//
// The coding functions are static: they keep no state and may be called from
// any thread. The update client (the request, the answer handler, the stored
// answer and the published update record) joins this class as instance state.
class CRecInfo {
public:
    // Process-wide instance, created on first use.
    static CRecInfo* sharedInstance();
    // Deletes the instance; the next sharedInstance() makes a new one.
    static void CloseInstance();

    // Fixed work areas of the coding functions.
    static constexpr int kEncryptWorkSize = 10240;   // plaintext plus padding
    static constexpr int kDecryptWorkSize = 102400;  // ciphertext
    static constexpr int kJsonBufferSize = 4096;     // ciphertext / plaintext of a JSON document
    static constexpr int kKeySize = 16;
    static constexpr int kBlockSize = 16;

    // Pads `len` bytes of `src` (PKCS#5, 1 to 16 bytes of value p) and encrypts
    // them in CBC mode with the 16-byte `key` and `iv`. Writes the ciphertext to
    // `dst`, which holds `dstSize` bytes, and returns its length (a multiple of
    // 16). Returns -1, writing nothing, when the input does not fit the work
    // area together with its padding, or the ciphertext does not fit `dst`.
    static int SEED_CBC_PKCS5_ENCRYPT(const char* key, const char* iv, const char* src, int len,
                                      char* dst, int dstSize = kEncryptWorkSize);

    // Decrypts `len` bytes of CBC ciphertext; writes every decrypted block,
    // padding included, to `dst` (room for `dstSize` bytes) and returns the
    // plaintext length without the padding. Returns -1 when the answer is
    // undecodable: no input, a length that is not a whole number of blocks or
    // does not fit the work area or `dst`, or a padding that is not 1 to 16
    // bytes all equal to their count.
    static int SEED_CBC_PKCS5_DECRYPT(const char* key, const char* iv, const char* src, int len,
                                      char* dst, int dstSize = kDecryptWorkSize);

    // Request body for a document: its styled JSON text, encrypted, base64.
    // Empty when the text does not fit the 4096-byte buffer with its padding.
    static std::string makeJsonData(const Json::Value& document);

    // JSON text of an answer body: base64-decoded, decrypted, padding removed.
    // Empty when the body is undecodable (bad padding, ciphertext longer than
    // 4096 bytes or not a whole number of blocks).
    static std::string decriptJsonData(const std::string& body);

private:
    CRecInfo() = default;
    ~CRecInfo() = default;
    CRecInfo(const CRecInfo&) = delete;
    CRecInfo& operator=(const CRecInfo&) = delete;

    static CRecInfo* s_instance;
};
