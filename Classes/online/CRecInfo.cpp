// Sections: Endpoint; The check.

#include "online/CRecInfo.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <utility>
#include <vector>

#include "GameSettings.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Log.h"
#include "online/Base64.h"
#include "online/Seed.h"
#include "records/GameManager.h"
#include "records/PlayerInfo.h"

namespace {

constexpr size_t constLength(const char* s) {
    return *s ? 1 + constLength(s + 1) : 0;
}
static_assert(constLength(settings::kSeedKey) == CRecInfo::kKeySize,
              "the payload key setting must be 16 characters");

const char kZeroIv[CRecInfo::kBlockSize] = {};

inline void xorBlock(uint8_t* dst, const uint8_t* src) {
    for (int i = 0; i < CRecInfo::kBlockSize; ++i) dst[i] ^= src[i];
}

// JSON text to value. The reader throws on documents nested deeper than its
// stack limit; such input counts as not JSON like any other parse error.
bool parseJson(const char* text, size_t length, Json::Value& out) {
    try {
        Json::Reader reader;
        return reader.parse(text, text + length, out, false);
    } catch (const std::exception&) {
        out = Json::Value();
        return false;
    }
}

bool parseJson(const std::string& text, Json::Value& out) {
    return parseJson(text.data(), text.size(), out);
}

// Member `key` of an object, or null when `v` is no object or lacks it (the
// library's accessors throw on values that are not objects).
const Json::Value* member(const Json::Value& v, const char* key) {
    if (!v.isObject()) return nullptr;
    return v.find(key, key + std::strlen(key));
}

// A number or boolean read as the library's asInt reads it (reals are cut
// toward zero); a value asInt would throw on (texts, arrays, objects, numbers
// outside 32 bits) counts as missing (0).
int intMember(const Json::Value& v, const char* key) {
    const Json::Value* m = member(v, key);
    if (!m || !(m->isNumeric() || m->isBool()) || !m->isConvertibleTo(Json::intValue)) return 0;
    return m->asInt();
}

// A text, or a number or boolean in its text form, as asString gives them;
// arrays and objects count as missing (empty).
std::string textMember(const Json::Value& v, const char* key) {
    const Json::Value* m = member(v, key);
    return m && m->isConvertibleTo(Json::stringValue) ? m->asString() : std::string();
}

// Copies a text into a fixed field, cut to the field's size minus the terminator.
template <size_t N>
void copyField(char (&field)[N], const std::string& text) {
    const size_t n = std::min(std::strlen(text.c_str()), N - 1);
    std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, N - n);
}

bool isHostName(const std::string& host) {
    if (host.empty() || host.size() > 253) return false;
    for (const char c : host) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '.' || c == '-';
        if (!ok) return false;
    }
    return true;
}

// Address given by the runner in place of the build settings (engine thread).
struct ServiceAddress {
    bool overridden = false;
    std::string host;
    int port = 0;
};

ServiceAddress& serviceAddress() {
    static ServiceAddress address;
    return address;
}

uint64_t s_nextSerial = 0;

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

CRecInfo::CRecInfo() : serial_(++s_nextSerial) {
    std::memset(stored_, 0, sizeof stored_);
    std::memset(&pending_, 0, sizeof pending_);
    std::memset(&published_, 0, sizeof published_);
}

// --- Endpoint ----------------------------------------------------------------

std::string CRecInfo::makeServiceUrl(const std::string& host, int port) {
    return "http://" + host + ":" + std::to_string(port) + settings::kUpdatePath;
}

std::string CRecInfo::serviceUrl() {
    const ServiceAddress& a = serviceAddress();
    if (a.overridden) return makeServiceUrl(a.host, a.port);
    return makeServiceUrl(settings::kUpdateHost, settings::kUpdatePort);
}

bool CRecInfo::setServiceAddress(const std::string& host, int port) {
    if (!isHostName(host) || port < 1 || port > 65535) return false;
    ServiceAddress& a = serviceAddress();
    a.overridden = true;
    a.host = host;
    a.port = port;
    return true;
}

void CRecInfo::resetServiceAddress() {
    serviceAddress() = ServiceAddress();
}

// --- The check ---------------------------------------------------------------

void CRecInfo::ConnectURL(const char* url, const char* phone) {
    if (!url || !*url) return;
    std::memset(stored_, 0, sizeof stored_);
    writablePath_ = engine::FileUtils::getInstance()->getWritablePath();
    std::memset(&pending_, 0, sizeof pending_);

    if (updateInfoRead()) {
        // A stored document that is not JSON holds the request back for this run.
        Json::Value stored;
        if (!parseJson(stored_, strnlen(stored_, sizeof stored_), stored)) return;
    }

    Json::Value request(Json::objectValue);
    request["ifid"] = "MD_GAMEINFO";
    request["gameid"] = "1170";
    request["platform"] = 5;
    request["phone"] = phone ? phone : "";
    const std::string body = makeJsonData(request);
    if (body.empty()) return;  // a phone text too long for the request buffer
    if (!connect(url, body, kRequestTag, nullptr, true)) ENGINE_LOG_ERROR("update check: no service address");
}

bool CRecInfo::connect(const std::string& url, const std::string& body, const char* tag, void* userData,
                       bool post) {
    if (url.empty()) return false;
    engine::HttpRequest request;
    request.type = post ? engine::HttpRequest::Type::POST : engine::HttpRequest::Type::GET;
    request.url = url;
    request.requestData = body;
    request.tag = tag ? tag : "";
    request.userData = userData;
    const uint64_t serial = serial_;
    request.callback = [serial](const engine::HttpResponse& response) {
        // The completion runs on the engine thread, maybe after CloseInstance.
        if (s_instance && s_instance->serial_ == serial) s_instance->RecvURLData(response);
    };
    engine::HttpClient::getInstance()->send(std::move(request));
    return true;
}

void CRecInfo::RecvURLData(const engine::HttpResponse& response) {
    if (!response.succeed || response.tag != kRequestTag) return;

    const std::string text = decriptJsonData(std::string(response.data.begin(), response.data.end()));
    Json::Value answer;
    if (text.empty() || !parseJson(text, answer)) return;

    // The notice is read and parsed; nothing shows it.
    Json::Value notice;
    const std::string noticeText = textMember(answer, "noti_txt");
    if (!noticeText.empty() && parseJson(noticeText, notice)) (void)textMember(notice, "kr");

    if (textMember(answer, "result") != "MD_0000") return;

    const Json::Value* gameVarValue = member(answer, "game_var");
    if (!gameVarValue || !gameVarValue->isString()) return;
    const std::string gameVar = gameVarValue->asString();
    if (gameVar.empty() || gameVar.size() > size_t(kMaxGameVarLength)) return;

    std::memset(&pending_, 0, sizeof pending_);
    // The stored text is read back up to its first zero byte: a document with
    // one inside would not parse on the next start and hold every later check back.
    if (gameVar.find('\0') != std::string::npos) return;
    Json::Value document;
    if (!parseJson(gameVar, document) || !document.isObject()) return;
    const Json::Value* data = member(document, "data");
    if (data && !data->isObject() && !data->isNull()) return;

    std::memcpy(stored_, gameVar.data(), gameVar.size());
    stored_[gameVar.size()] = '\0';
    parseEtcData(data ? *data : Json::Value(Json::objectValue), &pending_);
    // Not stored, not published: the next start asks again.
    if (!updateInfoWrite())
        ENGINE_LOG_ERROR("update check: cannot store the answer in %s", storedFilePath().c_str());
}

void CRecInfo::parseEtcData(const Json::Value& data, _UpdateInfo* info) {
    if (!info) return;
    const int version = intMember(data, "version");
    const int subversion = intMember(data, "subversion");
    GameManager* gm = GameManager::Instance();
    gm->setUpdateNone();

    if (version != 0) {
        const std::string aid = textMember(data, "aid");
        info->version = version;
        copyField(info->aid, aid);
        gm->setUpdateStrong(aid.c_str());
    } else {
        info->version = 0;
    }
    if (subversion != 0) {
        const std::string subaid = textMember(data, "subaid");
        info->subversion = subversion;
        copyField(info->subaid, subaid);
        gm->setUpdateChoice(subaid.c_str());
    } else {
        info->subversion = 0;
    }
    PlayerInfo::Instance()->setUseDarkMode(intMember(data, "darkmode") == 1);
}

const std::string& CRecInfo::storedFilePath() {
    if (filePath_.empty()) {
        if (writablePath_.empty()) writablePath_ = engine::FileUtils::getInstance()->getWritablePath();
        if (!writablePath_.empty()) filePath_ = writablePath_ + kStoredFileName;
    }
    return filePath_;
}

bool CRecInfo::updateInfoRead() {
    std::vector<uint8_t> data;
    if (!engine::readWholeFile(storedFilePath(), data)) return false;
    if (!data.empty()) std::memcpy(stored_, data.data(), std::min(data.size(), sizeof stored_));
    return true;
}

bool CRecInfo::updateInfoWrite() {
    if (!engine::writeFileAtomic(storedFilePath(), stored_, sizeof stored_)) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    published_ = pending_;
    return true;
}

void CRecInfo::GetUpdateInfo(_UpdateInfo* out) {
    if (!out) return;
    std::lock_guard<std::mutex> lock(mutex_);
    *out = published_;
}

int CRecInfo::decideUpdatePopup() {
    _UpdateInfo info;
    sharedInstance()->GetUpdateInfo(&info);
    GameManager* gm = GameManager::Instance();
    if (info.version > kGameVersion && gm->isUpdate()) {
        gm->setUpdateType(1);
        return 1;
    }
    if (info.subversion > kGameVersion && gm->isUpdate()) {
        gm->setUpdateType(2);
        return 2;
    }
    gm->setUpdateNone();
    return 0;
}

int CRecInfo::SEED_CBC_PKCS5_ENCRYPT(const char* key, const char* iv, const char* src, int len, char* dst,
                                     int dstSize) {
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

int CRecInfo::SEED_CBC_PKCS5_DECRYPT(const char* key, const char* iv, const char* src, int len, char* dst,
                                     int dstSize) {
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

    // Only the last byte is the padding count; the service's other padding
    // bytes are not compared (its padding is not known to be strict).
    const int pad = work[len - 1];
    if (pad < 1 || pad > kBlockSize) return -1;
    return len - pad;
}

std::string CRecInfo::makeJsonData(const Json::Value& document) {
    Json::StyledWriter writer;
    const std::string text = writer.write(document);
    if (text.size() >= size_t(kJsonBufferSize)) return std::string();

    char cipher[kJsonBufferSize] = {};
    const int n = SEED_CBC_PKCS5_ENCRYPT(settings::kSeedKey, kZeroIv, text.data(), int(text.size()), cipher,
                                         kJsonBufferSize);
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
