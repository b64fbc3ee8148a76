// The update service's coding and answers: base64, SEED-CBC decryption, the
// answer handling of the client (RecvURLData) and the stored "devadozRec.dat".
// The first byte picks what the rest of the input is.
#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "GameSettings.h"
#include "engine/platform/HttpClient.h"
#include "online/Base64.h"
#include "online/CRecInfo.h"

namespace {

const char kZeroIv[CRecInfo::kBlockSize] = {};

void answer(const std::string& body) {
    engine::HttpResponse response;
    response.succeed = true;
    response.responseCode = 200;
    response.tag = CRecInfo::kRequestTag;
    response.data.assign(body.begin(), body.end());
    CRecInfo* rec = CRecInfo::sharedInstance();
    rec->RecvURLData(response);
    _UpdateInfo info;
    rec->GetUpdateInfo(&info);
    (void)CRecInfo::decideUpdatePopup();
}

// The body a service would send for the JSON text `text`.
std::string encode(const std::string& text) {
    std::vector<char> cipher(CRecInfo::kEncryptWorkSize);
    const int n = CRecInfo::SEED_CBC_PKCS5_ENCRYPT(settings::kSeedKey, kZeroIv, text.data(), int(text.size()),
                                                   cipher.data(), int(cipher.size()));
    if (n < 0) return std::string();
    return base64_encode(reinterpret_cast<const unsigned char*>(cipher.data()), size_t(n));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::writableDir();
    fuzz_support::Input in(data, size);
    const uint8_t mode = in.byte();
    const std::string rest = in.rest();
    switch (mode % 5) {
        case 0: {  // base64 both ways
            const std::string bytes = base64_decode(rest);
            if (base64_decode(base64_encode(bytes)) != bytes) __builtin_trap();
            break;
        }
        case 1: {  // raw ciphertext
            static std::vector<char> out(CRecInfo::kDecryptWorkSize);
            const int n = CRecInfo::SEED_CBC_PKCS5_DECRYPT(settings::kSeedKey, kZeroIv, rest.data(),
                                                           int(rest.size()), out.data(), int(out.size()));
            if (n > int(rest.size())) __builtin_trap();
            (void)CRecInfo::decriptJsonData(rest);
            break;
        }
        case 2:  // an answer body as it comes
            answer(rest);
            break;
        case 3:  // a JSON answer, coded as the service codes it
            answer(encode(rest));
            break;
        case 4: {  // the stored answer read at the next start
            fuzz_support::resetWritableDir();
            fuzz_support::writeFile(CRecInfo::kStoredFileName, rest);
            CRecInfo::CloseInstance();
            CRecInfo* rec = CRecInfo::sharedInstance();
            if (rec->updateInfoRead()) {
                const char* stored = rec->storedDocument();
                Json::CharReaderBuilder builder;
                std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
                Json::Value doc;
                std::string errors;
                const size_t len = strnlen(stored, CRecInfo::kStoredSize);
                if (reader->parse(stored, stored + len, &doc, &errors) && doc.isObject()) {
                    _UpdateInfo info;
                    std::memset(&info, 0, sizeof info);
                    const Json::Value& d = doc["data"];
                    rec->parseEtcData(d.isObject() ? d : Json::Value(Json::objectValue), &info);
                }
            }
            CRecInfo::CloseInstance();
            break;
        }
    }
    return 0;
}
