#pragma once

#include <json/json.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <type_traits>

namespace engine {
struct HttpResponse;
}

// What the update service reported, as published to the screens (556 bytes,
// copied whole). Texts are zero-terminated and cut to 47 bytes.
struct _UpdateInfo {
    int32_t version;     // version number of a required update; 0 = none
    char aid[48];        // store package of the required update
    int32_t subversion;  // version number of an offered update; 0 = none
    char subaid[48];     // store package of the offered update
    // Room the record has always carried; nothing fills it and it stays zero.
    int32_t count;
    char imageLink[4][64];
    char name[4][48];
};
static_assert(sizeof(_UpdateInfo) == 556, "_UpdateInfo is copied as a 556-byte record");
static_assert(std::is_trivially_copyable<_UpdateInfo>::value, "_UpdateInfo is a plain record");

// The update and notice service client, and the payload coding it uses: the
// service exchanges JSON documents as base64 text of SEED-CBC ciphertext with
// PKCS#5 padding, the key from the build settings and a zero IV.
//
// The coding functions are static: they keep no state and may be called from
// any thread.
//
// The client sends one request per ConnectURL, handles the answer on the engine
// thread (RecvURLData), keeps the last accepted "game_var" document in
// "devadozRec.dat" (4096 bytes) in the writable directory, sets the update
// flags of the play state and the dark-race switch of the player record, and
// publishes an _UpdateInfo under a mutex. Everything but GetUpdateInfo runs
// on the engine thread.
//
// The engine's reference-counted base class has not landed yet; until it does
// this is a plain singleton. The HTTP completion does not hold a pointer to the
// instance: it finds the current one and drops an answer meant for an instance
// that has been closed in the meantime.
class CRecInfo {
public:
    // Process-wide instance, created on first use.
    static CRecInfo* sharedInstance();
    // Deletes the instance; the next sharedInstance() makes a new one. An
    // answer still in flight for the deleted instance is dropped.
    static void CloseInstance();

    static constexpr int kStoredSize = 4096;        // "devadozRec.dat" is exactly this long
    static constexpr int kMaxGameVarLength = 4094;  // longest accepted "game_var" text
    static constexpr const char* kStoredFileName = "devadozRec.dat";
    static constexpr const char* kRequestTag = "devadozRec.dat";
    static constexpr int kGameVersion = 20;                     // this build's own version number
    static constexpr const char* kLaunchPhone = "00000000000";  // phone text the launch sends

    // The service endpoint: "http://HOST:PORT" followed by the path setting.
    static std::string makeServiceUrl(const std::string& host, int port);
    // The endpoint the launch uses: the build settings, or the address given
    // to setServiceAddress (the desktop runner's --update-server).
    static std::string serviceUrl();
    // Overrides host and port of serviceUrl(). Refused (false, nothing
    // changes) for a host that is not a plain name or IPv4 address, or a port
    // outside 1-65535.
    [[nodiscard]] static bool setServiceAddress(const std::string& host, int port);
    // Back to the build settings.
    static void resetServiceAddress();

    // Starts one check: loads the stored answer and, unless a stored file
    // exists that is not JSON, posts the coded request {"gameid", "ifid",
    // "phone", "platform"} to `url`. Returns at once.
    void ConnectURL(const char* url, const char* phone);
    // The HTTP completion: decodes, checks and applies an answer. Ignores a
    // failed request, another tag, and every answer that does not decode, does
    // not say "MD_0000", or whose "game_var" is empty, 4095 bytes or longer,
    // holds a zero byte, is not a JSON object or has a "data" that is not one;
    // then nothing is stored, applied or published.
    void RecvURLData(const engine::HttpResponse& response);
    // Copies the published record (all zero until an answer has been applied).
    // Safe from any thread.
    void GetUpdateInfo(_UpdateInfo* out);

    // The rule the help scene and the more-games screen apply when they are
    // built: a published version (else subversion) above kGameVersion while an
    // update flag is set sets update type 1 (else 2) and returns it, and the
    // caller opens the update popup; otherwise the update state is cleared and
    // 0 is returned.
    static int decideUpdatePopup();

    // Hands one request to the engine's HTTP client; its completion goes to
    // RecvURLData of the instance that is current then. False when nothing
    // was sent.
    [[nodiscard]] bool connect(const std::string& url, const std::string& body, const char* tag,
                               void* userData, bool post);
    // Reads the stored file into the stored-document buffer (up to 4096
    // bytes); false when it does not exist or cannot be read.
    [[nodiscard]] bool updateInfoRead();
    // Replaces the stored file with the 4096-byte buffer (atomically: a failed
    // write keeps the old file), then publishes the pending record. False, and
    // nothing published, when the file cannot be written.
    [[nodiscard]] bool updateInfoWrite();
    // Applies a game document ("data" of "game_var") to `info`, the play
    // state's update flags and the record's dark-race switch. Members are
    // optional; a missing number counts as 0 and a missing text as empty, and
    // so do members of a type that cannot be read as one.
    void parseEtcData(const Json::Value& data, _UpdateInfo* info);

    // Full path of "devadozRec.dat" (formed once per instance).
    const std::string& storedFilePath();
    // The stored-document buffer (the text of the last accepted document).
    const char* storedDocument() const { return stored_; }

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
    static int SEED_CBC_PKCS5_ENCRYPT(const char* key, const char* iv, const char* src, int len, char* dst,
                                      int dstSize = kEncryptWorkSize);

    // Decrypts `len` bytes of CBC ciphertext; writes every decrypted block,
    // padding included, to `dst` (room for `dstSize` bytes) and returns the
    // plaintext length without the padding. Returns -1 when the answer is
    // undecodable: no input, a length that is not a whole number of blocks or
    // does not fit the work area or `dst`, or a last byte (the padding count)
    // outside 1 to 16. The padding bytes before the last one are not compared.
    static int SEED_CBC_PKCS5_DECRYPT(const char* key, const char* iv, const char* src, int len, char* dst,
                                      int dstSize = kDecryptWorkSize);

    // Request body for a document: its styled JSON text, encrypted, base64.
    // Empty when the text does not fit the 4096-byte buffer with its padding.
    static std::string makeJsonData(const Json::Value& document);

    // JSON text of an answer body: base64-decoded, decrypted, padding removed.
    // Empty when the body is undecodable (bad padding, ciphertext longer than
    // 4096 bytes or not a whole number of blocks).
    static std::string decriptJsonData(const std::string& body);

private:
    CRecInfo();
    ~CRecInfo() = default;
    CRecInfo(const CRecInfo&) = delete;
    CRecInfo& operator=(const CRecInfo&) = delete;

    static CRecInfo* s_instance;

    char stored_[kStoredSize];  // last accepted document, zero-terminated
    std::string writablePath_;
    std::string filePath_;
    _UpdateInfo pending_;
    _UpdateInfo published_;  // guarded by mutex_
    std::mutex mutex_;
    uint64_t serial_;  // tells answers for this instance from those for a closed one
};
