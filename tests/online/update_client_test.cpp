// The update and notice client against the update service stand-in on
// 127.0.0.1: the request it sends, the answers it applies (play-state flags,
// dark-race switch, the stored "devadozRec.dat", the published record), the
// update-popup rule, and every answer it must refuse without a trace.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "GameSettings.h"
#include "engine/platform/EngineThread.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Log.h"
#include "engine/platform/UserDefault.h"
#include "online/Base64.h"
#include "online/CRecInfo.h"
#include "records/GameManager.h"
#include "records/PlayerInfo.h"
#include "tests/support/FreshGame.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempDir.h"
#include "tools/updateserver/UpdateServer.h"

namespace {

using updateserver::Answer;
using updateserver::UpdateServer;

// The request text as the styled writer lays it out, byte for byte.
const char kRequestText[] =
    "{\n"
    "   \"gameid\" : \"1170\",\n"
    "   \"ifid\" : \"MD_GAMEINFO\",\n"
    "   \"phone\" : \"00000000000\",\n"
    "   \"platform\" : 5\n"
    "}\n";

// Returns a value, so it has to use the non-fatal EXPECT_TRUE: a literal that does not parse is
// reported with its text, and the calling test carries on and fails there too if it depends on the
// value.
Json::Value parse(const std::string& text) {
    Json::Value v;
    Json::Reader reader;
    EXPECT_TRUE(reader.parse(text, v)) << text;
    return v;
}

// Sets just the notice and the data; the result member keeps the default of Answer, which the
// client accepts. Tests that need another result or a malformed game_var change the returned copy.
Answer answerWith(const std::string& dataJson) {
    Answer a;
    a.notice = "notice";
    a.data = parse(dataJson);
    return a;
}

// Any plaintext, SEED-CBC coded with the service key and base64'd; unlike the
// client's own encoder it takes texts of any length up to the cipher's work area.
std::string codeText(const std::string& plain) {
    std::vector<char> cipher(CRecInfo::kEncryptWorkSize);
    const char iv[16] = {};
    // The return value is the number of coded bytes, padding included. Only that many are base64'd
    // below, not the whole work area.
    const int n = CRecInfo::SEED_CBC_PKCS5_ENCRYPT(settings::kSeedKey, iv, plain.data(), int(plain.size()),
                                                   cipher.data(), int(cipher.size()));
    EXPECT_GT(n, 0);
    return base64_encode(reinterpret_cast<const unsigned char*>(cipher.data()), size_t(n));
}

// Ciphertext of `blocks` whole blocks whose decrypted last byte is `lastByte`
// and which carries no padding block of its own: the coded text of the blocks
// with its padding block dropped (CBC leaves the earlier blocks as they were).
std::string codeWithoutPadding(std::string blocks) {
    // `blocks` must be a multiple of 16 bytes long. PKCS5 padding then adds one full block: 32
    // bytes in give 48 coded bytes, and dropping the last 16 leaves 32 that decrypt to the given
    // text with nothing after it.
    const std::string coded = base64_decode(codeText(blocks));
    return base64_encode(reinterpret_cast<const unsigned char*>(coded.data()), coded.size() - 16);
}

std::string styled(const Json::Value& v) {
    return Json::StyledWriter().write(v);
}

// A whole coded answer document, built by hand.
std::string codeAnswer(const Json::Value& doc) {
    // Takes a free-form document instead of an Answer, so a test can leave a member out or give it
    // the wrong type.
    return codeText(styled(doc));
}

bool allZero(const void* p, size_t n) {
    const unsigned char* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i)
        if (b[i]) return false;
    return true;
}

class UpdateClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogToStderr(false);
        // The path is set before the reset, so that whatever the reset may touch on disk lies in
        // the temporary directory and not in that of an earlier test.
        engine::FileUtils::getInstance()->setWritablePath(dir.path());
        testing_support::FreshGame::reset();
        engine::HttpClient::getInstance()->setTimeouts(5, 10);
        // Port 0 lets the system pick a free port, so url() has a meaning only after this call. A
        // failed ASSERT here makes gtest skip the test body.
        ASSERT_TRUE(server.start(0));
    }
    void TearDown() override {
        // Requests still running are waited for first, so that the state is not reset underneath
        // them.
        engine::HttpClient::getInstance()->waitIdle();
        testing_support::FreshGame::reset();
        engine::setLogToStderr(true);
    }

    std::string url() const { return CRecInfo::makeServiceUrl("127.0.0.1", server.port()); }
    // Asked for anew at each use: restart() closes the instance, and a pointer kept from before it
    // would be stale.
    static CRecInfo* rec() { return CRecInfo::sharedInstance(); }

    // One check as the launch makes it, carried through to the engine thread.
    void check(const std::string& to) {
        // The three steps belong together. ConnectURL starts the request, waitIdle blocks until
        // the HTTP client has finished, and runPostedTasks runs the posted answer on this thread.
        // Without the last step the answer stays queued and nothing is applied.
        rec()->ConnectURL(to.c_str(), CRecInfo::kLaunchPhone);
        engine::HttpClient::getInstance()->waitIdle();
        engine::runPostedTasks();
    }
    void check() { check(url()); }
    // The next start: a new client over the same writable directory.
    void restart() { CRecInfo::CloseInstance(); }

    _UpdateInfo published() {
        _UpdateInfo info;
        // The record is filled with 0xAB first, so a byte that GetUpdateInfo leaves unwritten
        // shows up as non-zero. The allZero checks rely on this.
        std::memset(&info, 0xAB, sizeof info);
        rec()->GetUpdateInfo(&info);
        return info;
    }
    // The read result is dropped on purpose: a missing file gives an empty vector, which is what
    // the tests for "nothing stored" look for.
    std::vector<uint8_t> storedBytes() const {
        std::vector<uint8_t> data;
        (void)engine::readWholeFile(dir.file(CRecInfo::kStoredFileName), data);
        return data;
    }
    // Writes exactly the given bytes, without filler up to 4096, so that short, empty and
    // malformed files can be set up.
    void writeStored(const std::string& bytes) {
        ASSERT_TRUE(engine::writeFileAtomic(dir.file(CRecInfo::kStoredFileName), bytes));
    }
    // The dark-race switch as the next start reads it from the store.
    static bool storedDarkMode() {
        // Dropping the instance forces the next one to load from the store, so a value that was
        // changed in memory but not saved is not mistaken for a saved one. A missing key reads as
        // false.
        engine::UserDefault::destroyInstance();
        return engine::UserDefault::getInstance()->getBoolForKey("useDarkMode", false);
    }

    testing_support::TempDir dir;
    UpdateServer server{settings::kUpdatePath};
    // Both pointers are taken at construction, before SetUp runs its reset, so the tests count on
    // a reset keeping these two objects in place.
    GameManager* gm = GameManager::Instance();
    PlayerInfo* pi = PlayerInfo::Instance();
};

TEST_F(UpdateClientTest, FirstStartRoundTripAppliesStoresAndPublishes) {
    server.setAnswer(answerWith(
        R"({"version": 21, "aid": "com.vantrel.next", "subversion": 22, "subaid": "com.vantrel.other", "darkmode": 1})"));
    // Before any answer, GetUpdateInfo has to overwrite the whole 0xAB fill with zeros.
    const _UpdateInfo before = published();
    EXPECT_TRUE(allZero(&before, sizeof before));

    rec()->ConnectURL(url().c_str(), CRecInfo::kLaunchPhone);
    engine::HttpClient::getInstance()->waitIdle();
    // Nothing is applied off the engine thread.
    EXPECT_FALSE(gm->isUpdate());
    EXPECT_EQ(published().version, 0);
    // The return value is the number of tasks run: one answer posts one task.
    EXPECT_EQ(engine::runPostedTasks(), 1u);

    // The request: one POST to the path, base64 text that decodes to exactly the styled JSON.
    const auto seen = server.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].path, "/VantrelGameData/GameData.aspx");
    // The allowed set has no line break, so this also shows that the base64 text is sent as a
    // single line.
    EXPECT_EQ(
        seen[0].body.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
        std::string::npos);
    EXPECT_EQ(seen[0].decoded, kRequestText);

    // Play state and record.
    EXPECT_TRUE(gm->isUpdate());
    EXPECT_STREQ(gm->getPidStrong(), "com.vantrel.next");
    EXPECT_STREQ(gm->getPidChoice(), "com.vantrel.other");
    // Applying an answer raises the flag and sets the ids but leaves the type at 0; the type is
    // chosen later by decideUpdatePopup.
    EXPECT_EQ(gm->getUpdateType(), 0);
    EXPECT_TRUE(pi->getUseDarkModeSetting());
    EXPECT_TRUE(storedDarkMode());

    // The stored file: the "game_var" text, a zero byte, zero filler to 4096.
    const std::string gameVar =
        R"({"data":{"aid":"com.vantrel.next","darkmode":1,"subaid":"com.vantrel.other",)"
        R"("subversion":22,"version":21}})";
    const std::vector<uint8_t> stored = storedBytes();
    ASSERT_EQ(stored.size(), 4096u);
    // Reading as a C string stops at the zero byte, so this compares the document alone. The
    // members come in name order, aid first and version last, and not as typed above, because
    // jsoncpp keeps the members of an object sorted by name.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored.data())), gameVar);
    // Starts at the byte right after the text, so it covers the terminator as well as the filler.
    EXPECT_TRUE(allZero(stored.data() + gameVar.size(), stored.size() - gameVar.size()));
    EXPECT_STREQ(rec()->storedDocument(), gameVar.c_str());

    // The published record, with its unused room zero.
    const _UpdateInfo info = published();
    EXPECT_EQ(info.version, 21);
    EXPECT_STREQ(info.aid, "com.vantrel.next");
    EXPECT_EQ(info.subversion, 22);
    EXPECT_STREQ(info.subaid, "com.vantrel.other");
    EXPECT_EQ(info.count, 0);
    EXPECT_TRUE(allZero(info.imageLink, sizeof info.imageLink));
    EXPECT_TRUE(allZero(info.name, sizeof info.name));
    // Checks the bytes behind the text too, from the terminator to the end of the field, so
    // nothing of the earlier fill is left there.
    EXPECT_TRUE(allZero(info.aid + std::strlen(info.aid), sizeof info.aid - std::strlen(info.aid)));
}

TEST_F(UpdateClientTest, StoredFileDecidesWhetherTheRequestIsSent) {
    const std::string goodDoc = R"({"data":{"version":0}})";
    // The rule behind `sent`: no file, or a file whose text up to the first zero byte is JSON,
    // lets the request go. The 'z' filler row passes since the reader stops at the zero. The row
    // cut inside the document fails although the bytes after its zero would complete it: they do
    // not count.
    const struct {
        const char* name;
        bool exists;
        std::string bytes;
        bool sent;
    } cases[] = {
        {"no stored file", false, "", true},
        {"stored document", true,
         goodDoc + std::string(1, '\0') + std::string(4096 - goodDoc.size() - 1, 'z'), true},
        {"4096 bytes without a zero byte", true, "{}" + std::string(4094, ' '), true},
        {"shorter file", true, goodDoc, true},
        {"x", true, "x", false},
        {"empty file", true, "", false},
        {"not JSON before the zero byte", true, std::string("{\"data\":") + std::string(1, '\0') + "{}}",
         false},
        {"nested past the reader's limit", true, std::string(3000, '['), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a new client, a case would start from the record published in the previous one,
        // and the version check for unsent requests would see that.
        restart();
        std::remove(dir.file(CRecInfo::kStoredFileName).c_str());
        if (c.exists) writeStored(c.bytes);
        // The server keeps its list of requests over the whole loop, so each case compares the
        // count before and after.
        const size_t before = server.seen().size();
        check();
        EXPECT_EQ(server.seen().size() - before, c.sent ? 1u : 0u);
        if (!c.sent) {
            // Nothing else happened either: the file is as it was, nothing published.
            const std::vector<uint8_t> stored = storedBytes();
            EXPECT_EQ(std::string(stored.begin(), stored.end()), c.bytes);
            EXPECT_EQ(published().version, 0);
        } else {
            // The accepted answer rewrites the file as a full 4096-byte image, whatever length it
            // had before, even for the row with the short file.
            EXPECT_EQ(storedBytes().size(), 4096u);
        }
    }
}

TEST_F(UpdateClientTest, UpdatePopupDecision) {
    // The rows sit around version 20: a version of 20 shows nothing and 21 gives type 1, while a
    // subversion of 19 shows nothing and 21 gives type 2. With 22 and 23 together the result is 1,
    // so the required update is looked at first.
    const struct {
        const char* name;
        const char* data;
        bool clearedBeforeScreen;  // the update popup was dismissed meanwhile
        int publishedVersion, publishedSubversion;
        bool flagAfterAnswer;
        int type;  // what the first screen decides
    } cases[] = {
        {"required update", R"({"version": 21, "aid": "com.vantrel.next"})", false, 21, 0, true, 1},
        {"own version", R"({"version": 20, "aid": "com.vantrel.same"})", false, 20, 0, true, 0},
        {"offered update", R"({"subversion": 21, "subaid": "com.vantrel.opt"})", false, 0, 21, true, 2},
        {"both: required wins", R"({"version": 22, "aid": "a", "subversion": 23, "subaid": "b"})", false, 22,
         23, true, 1},
        {"older offered", R"({"subversion": 19, "subaid": "b"})", false, 0, 19, true, 0},
        {"nothing", R"({"darkmode": 1})", false, 0, 0, false, 0},
        {"required, popup already dismissed", R"({"version": 21, "aid": "a"})", true, 21, 0, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        // GameManager is not part of the client and survives restart(), so its flags from the
        // previous row have to be cleared separately.
        gm->resetToInitialValues();
        server.setAnswer(answerWith(c.data));
        check();
        EXPECT_EQ(published().version, c.publishedVersion);
        EXPECT_EQ(published().subversion, c.publishedSubversion);
        // The flag says only that the answer named a version, not that it is newer: version 20 and
        // subversion 19 both raise it. Whether it is newer is settled in the decision below.
        EXPECT_EQ(gm->isUpdate(), c.flagAfterAnswer);
        if (c.clearedBeforeScreen) gm->setUpdateNone();

        // The decision needs both the play-state flags and the published record. In the dismissed
        // row the record still says 21, but the cleared flags give 0.
        EXPECT_EQ(CRecInfo::decideUpdatePopup(), c.type);
        EXPECT_EQ(gm->getUpdateType(), c.type);
        // Nothing to show clears the update state; a popup keeps it until dismissed.
        EXPECT_EQ(gm->isUpdate(), c.type != 0);
    }
}

TEST_F(UpdateClientTest, DarkModeFollowsTheLatestAnswer) {
    // The order of the rows matters, as the player setting is not reset between them. "0 after 1",
    // "missing" and "object" each follow a row that left the switch on, so they prove that it is
    // turned off and not merely left alone. A number equal to 1 or true switches it on; the text
    // "1" does not.
    const struct {
        const char* name;
        const char* data;
        bool on;
    } cases[] = {
        {"1", R"({"darkmode": 1})", true},        {"0 after 1", R"({"darkmode": 0})", false},
        {"1 again", R"({"darkmode": 1})", true},  {"missing", R"({})", false},
        {"2", R"({"darkmode": 2})", false},       {"text \"1\"", R"({"darkmode": "1"})", false},
        {"1.0", R"({"darkmode": 1.0})", true},    {"true", R"({"darkmode": true})", true},
        {"object", R"({"darkmode": {}})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        server.setAnswer(answerWith(c.data));
        check();
        // The setting is checked twice, in memory and as reloaded from the store, because the two
        // could part if the save were left out.
        EXPECT_EQ(pi->getUseDarkModeSetting(), c.on);
        EXPECT_EQ(storedDarkMode(), c.on);
    }
}

TEST_F(UpdateClientTest, LaterAnswerReplacesTheStoredDocument) {
    server.setAnswer(answerWith(R"({"version": 21, "aid": "com.vantrel.a.rather.long.package.name"})"));
    check();
    restart();
    server.setAnswer(answerWith(R"({"subversion": 30})"));
    check();
    const std::vector<uint8_t> stored = storedBytes();
    ASSERT_EQ(stored.size(), 4096u);
    // The first document was longer than this one, so any bytes left over from it would show up
    // behind the closing brace.
    EXPECT_STREQ(reinterpret_cast<const char*>(stored.data()), R"({"data":{"subversion":30}})");
    EXPECT_EQ(published().version, 0);
    EXPECT_EQ(published().subversion, 30);
    EXPECT_STREQ(published().subaid, "");
    EXPECT_STREQ(gm->getPidStrong(), "com.vantrel.a.rather.long.package.name");  // kept, flag cleared
    // This time the flag comes from subversion 30 alone, as the later answer has no version.
    EXPECT_TRUE(gm->isUpdate());
    // A third start reads the stored document back and asks again.
    restart();
    check();
    // Two answered starts plus this one. The third request would not have gone out if the file
    // written by the second answer could not be read back.
    EXPECT_EQ(server.seen().size(), 3u);
}

TEST_F(UpdateClientTest, GameDocumentMembers) {
    const std::string a47(47, 'a'), a48(48, 'b'), a100(100, 'c');
    // An id is taken only when its number is non-zero, and -1 counts as such. Numbers are
    // converted: 21.7 becomes 21 and true becomes 1, while text, an array or 4294967296, which is
    // 2 to the power of 32, become 0. `strong` and `choice` hold where version and subversion end
    // up non-zero.
    const struct {
        const char* name;
        std::string data;
        int version;
        std::string aid;
        int subversion;
        std::string subaid;
        bool strong, choice;
    } cases[] = {
        {"empty", "{}", 0, "", 0, "", false, false},
        {"aid without version", R"({"aid": "x", "subaid": "y"})", 0, "", 0, "", false, false},
        {"version without aid", R"({"version": 25})", 25, "", 0, "", true, false},
        {"negative version", R"({"version": -1, "aid": "x"})", -1, "x", 0, "", true, false},
        {"version as text", R"({"version": "21", "aid": "x"})", 0, "", 0, "", false, false},
        {"version as real", R"({"version": 21.7, "aid": "x"})", 21, "x", 0, "", true, false},
        {"version as boolean", R"({"version": true, "aid": "x"})", 1, "x", 0, "", true, false},
        {"version beyond 32 bits", R"({"version": 4294967296, "aid": "x"})", 0, "", 0, "", false, false},
        {"version an array", R"({"version": [21], "aid": "x"})", 0, "", 0, "", false, false},
        {"aid a number", R"({"version": 21, "aid": 7})", 21, "7", 0, "", true, false},
        {"aid an object", R"({"version": 21, "aid": {"a": 1}})", 21, "", 0, "", true, false},
        {"47-byte aid", R"({"version": 21, "aid": ")" + a47 + R"("})", 21, a47, 0, "", true, false},
        {"48-byte aid", R"({"version": 21, "aid": ")" + a48 + R"(", "subversion": 3, "subaid": "s"})", 21,
         a48.substr(0, 47), 3, "s", true, true},
        {"100-byte subaid", R"({"subversion": 21, "subaid": ")" + a100 + R"("})", 0, "", 21,
         a100.substr(0, 47), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        gm->resetToInitialValues();
        // Plants a leftover type, so that the 0 expected below proves the answer cleared it; after
        // the reset alone the check could pass by itself.
        gm->setUpdateType(2);
        server.setAnswer(answerWith(c.data));
        check();
        const _UpdateInfo info = published();
        EXPECT_EQ(info.version, c.version);
        // strnlen keeps the read inside the field: a missing terminator then fails the comparison
        // instead of running into the next member.
        EXPECT_EQ(std::string(info.aid, strnlen(info.aid, sizeof info.aid)), c.aid);
        // The record keeps at most 47 bytes of an id and a zero at index 47, so the 47-byte id
        // fits whole and the 48-byte one loses its last byte.
        EXPECT_EQ(info.aid[47], '\0');
        EXPECT_EQ(info.subversion, c.subversion);
        EXPECT_EQ(std::string(info.subaid, strnlen(info.subaid, sizeof info.subaid)), c.subaid);
        EXPECT_EQ(info.subaid[47], '\0');
        EXPECT_EQ(info.count, 0);
        EXPECT_EQ(gm->getUpdateType(), 0);  // every applied answer starts from no update
        EXPECT_EQ(gm->isUpdate(), c.strong || c.choice);
        if (c.strong) {
            // The play state holds shorter ids than the record: the 47-byte id is published whole
            // but arrives here as its first 39 bytes.
            EXPECT_EQ(std::string(gm->getPidStrong()), c.aid.substr(0, 39));
        }
        if (c.choice) {
            EXPECT_EQ(std::string(gm->getPidChoice()), c.subaid.substr(0, 39));
        }
    }
}

// The largest answer the 4096-byte buffer takes is applied whole.
TEST_F(UpdateClientTest, LargestAnswerThatFitsIsApplied) {
    // The limit is on the coded length. A text of 4095 bytes takes one padding byte and fills 4096
    // exactly; a text of 4096 would need a whole padding block more and come to 4112.
    Answer a = answerWith(R"({"version": 21, "aid": "com.vantrel.big"})");
    a.useRawGameVar = true;
    const std::string doc = R"({"data":{"version":21,"aid":"com.vantrel.big"}})";
    std::string encoded;
    for (size_t spaces = 0; spaces < 4096; ++spaces) {
        a.rawGameVar = doc + std::string(spaces, ' ');
        Json::Value answerDoc(Json::objectValue);
        answerDoc["result"] = a.result;
        answerDoc["noti_txt"] = R"({"kr":"notice"})";
        answerDoc["game_var"] = a.rawGameVar;
        if (styled(answerDoc).size() == 4095) break;
    }
    ASSERT_EQ(base64_decode(updateserver::encodeAnswer(a)).size(), 4096u);
    server.setAnswer(a);
    check();
    EXPECT_EQ(published().version, 21);
    // The client keeps the game_var text as received, trailing spaces and member order included,
    // and does not write the parsed document out again.
    EXPECT_STREQ(rec()->storedDocument(), a.rawGameVar.c_str());
    EXPECT_EQ(storedBytes().size(), 4096u);
}

// Every answer that must be refused, after an accepted one: nothing crashes,
// nothing is applied, the stored file and the published record stay as they were.
TEST_F(UpdateClientTest, RefusedAnswersLeaveEverythingAsItWas) {
    server.setAnswer(answerWith(R"({"version": 21, "aid": "com.vantrel.next", "darkmode": 1})"));
    check();
    const std::vector<uint8_t> storedBefore = storedBytes();
    ASSERT_EQ(storedBefore.size(), 4096u);
    ASSERT_EQ(published().version, 21);

    // Differs from the accepted answer in version, id and dark-race switch, so a single member
    // slipping through from a refused answer would be seen below.
    Answer good = answerWith(R"({"version": 30, "aid": "com.vantrel.later", "darkmode": 0})");
    const std::string goodBody = updateserver::encodeAnswer(good);
    const auto raw = [](const std::string& body) {
        Answer a;
        a.useRawBody = true;
        a.rawBody = body;
        return a;
    };
    const auto withResult = [&](const std::string& result) {
        Answer a = good;
        a.result = result;
        return a;
    };
    const auto withGameVar = [&](const std::string& text) {
        Answer a = good;
        a.useRawGameVar = true;
        a.rawGameVar = text;
        return a;
    };
    Json::Value gameVarObject(Json::objectValue);
    gameVarObject["result"] = "MD_0000";
    gameVarObject["game_var"] = parse(R"({"data": {"version": 30}})");
    Json::Value noResult(Json::objectValue);
    noResult["game_var"] = R"({"data": {"version": 30}})";
    Json::Value resultNumber = noResult;
    resultNumber["result"] = 0;
    Json::Value badNotice = noResult;
    // The result is the accepted one here, so the refusal has to come from the members after it.
    badNotice["result"] = "MD_0000";
    badNotice["noti_txt"] = 5;
    badNotice["game_var"] = "not json";

    // The document is 23 bytes long, so 4072 spaces bring it to 4095. Wrapped in an answer, the
    // text is longer still, and its ciphertext goes past the 4096 bytes of the buffer.
    const std::string longGameVar = R"({"data":{"version":30}})" + std::string(4095 - 23, ' ');
    ASSERT_EQ(longGameVar.size(), 4095u);
    // Each text is two whole blocks with its last byte altered. PKCS5 allows padding values 1 to
    // 16, so 0 and 17 lie just outside; 4 is in range, but the three bytes before it are 'a' and
    // not 4.
    std::string padZero(32, 'a'), pad17(32, 'a'), padUneven(32, 'a');
    padZero.back() = '\0';
    pad17.back() = char(17);
    padUneven.back() = char(4);

    // The rows follow the stages of decoding: base64, cipher length, padding, JSON, result,
    // game_var. Cutting the body to 64 characters leaves 48 bytes, three whole blocks, so that row
    // passes the length rule and has to be caught later.
    const struct {
        const char* name;
        Answer answer;
    } cases[] = {
        {"truncated mid-block", raw(goodBody.substr(0, goodBody.size() / 2 + 1))},
        {"truncated at a block boundary", raw(goodBody.substr(0, 64))},
        {"not base64", raw("@@@@ this is not base64 @@@@")},
        {"empty body", raw("")},
        {"ciphertext of 17 bytes",
         raw(base64_encode(reinterpret_cast<const unsigned char*>("0123456789abcdefg"), 17))},
        {"ciphertext over 4096 bytes",
         raw(codeText(
             styled(parse(R"({"result": "MD_0000", "game_var": "{\"data\":{\"version\":30}}", "pad": ")" +
                          std::string(4100, 'p') + "\"}"))))},
        {"padding byte 0", raw(codeWithoutPadding(padZero))},
        {"padding byte 17", raw(codeWithoutPadding(pad17))},
        {"padding bytes unequal", raw(codeWithoutPadding(padUneven))},
        {"decodes to no JSON", raw(codeText("plain words, no document"))},
        {"answer nested past the reader's limit", raw(codeText(std::string(3000, '[')))},
        {"answer not an object", raw(codeText("[1, 2, 3]"))},
        {"result MD_9999", withResult("MD_9999")},
        {"result empty", withResult("")},
        {"result missing", raw(codeAnswer(noResult))},
        {"result a number", raw(codeAnswer(resultNumber))},
        {"game_var an object", raw(codeAnswer(gameVarObject))},
        {"game_var empty", withGameVar("")},
        {"game_var of 4095 bytes", withGameVar(longGameVar)},
        {"game_var not JSON", withGameVar("not json")},
        {"game_var nested past the reader's limit", withGameVar(std::string(2000, '['))},
        {"game_var an array", withGameVar("[1, 2]")},
        {"game_var a number", withGameVar("30")},
        {"data not an object", withGameVar(R"({"data": 30})")},
        {"zero byte inside game_var",
         withGameVar(std::string(R"({"data":{"version":30,"aid":"a)") + '\0' + "b\"}}")},
        {"notice not a text, game_var not JSON", raw(codeAnswer(badNotice))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.setAnswer(c.answer);
        // There is no restart in this loop: the same client takes all the refused answers in turn,
        // and the count proves that each one was really fetched. Otherwise the checks below would
        // pass without an answer having arrived.
        const size_t before = server.seen().size();
        check();
        ASSERT_EQ(server.seen().size(), before + 1) << "the stored document must still let the request go";
        EXPECT_EQ(storedBytes(), storedBefore);
        const _UpdateInfo info = published();
        EXPECT_EQ(info.version, 21);
        EXPECT_STREQ(info.aid, "com.vantrel.next");
        EXPECT_STREQ(gm->getPidStrong(), "com.vantrel.next");
        EXPECT_TRUE(gm->isUpdate());
        EXPECT_TRUE(pi->getUseDarkModeSetting());
    }
    // And a good answer is still taken afterwards.
    server.setAnswer(good);
    check();
    EXPECT_EQ(published().version, 30);
    EXPECT_FALSE(pi->getUseDarkModeSetting());
}

TEST_F(UpdateClientTest, FailedRequestsAndForeignAnswersAreIgnored) {
    const std::string goodBody = updateserver::encodeAnswer(answerWith(R"({"version": 21, "aid": "x"})"));

    // Nobody listening.
    testing_support::RefusedPort refused;
    check(refused.url(settings::kUpdatePath));
    // A server error that carries a perfectly good body.
    testing_support::LoopbackHttpServer failing([&](const testing_support::SeenHttpRequest&) {
        return testing_support::HttpReply{500, goodBody, {}};
    });
    check(failing.url(settings::kUpdatePath));
    // Shows that the request did reach this server, so the good body was turned down for its
    // status 500 and not for a failed connection.
    EXPECT_EQ(failing.requestCount(), 1u);
    // The stand-in refuses another path (404).
    check(CRecInfo::makeServiceUrl("127.0.0.1", server.port()) + "/other");
    // Not an HTTP URL at all.
    check("ftp://127.0.0.1/VantrelGameData/GameData.aspx");

    // A good body delivered under another tag.
    engine::HttpResponse foreign;
    // Built by hand and passed straight to RecvURLData, without the network or the task queue. All
    // fields but the tag are those of a good answer, so the tag alone decides.
    foreign.succeed = true;
    foreign.responseCode = 200;
    foreign.data.assign(goodBody.begin(), goodBody.end());
    foreign.tag = "contime.dat";
    rec()->RecvURLData(foreign);
    foreign.tag = "";
    rec()->RecvURLData(foreign);

    // One check for all the attempts above: nothing was reset in between, so an effect of any of
    // them would still be visible. The empty result means that no stored file was created.
    EXPECT_FALSE(gm->isUpdate());
    EXPECT_EQ(published().version, 0);
    EXPECT_TRUE(storedBytes().empty());

    // The same body under the request's tag is taken.
    foreign.tag = CRecInfo::kRequestTag;
    // Only the tag has changed since the refused calls, which confirms that the body itself was
    // good.
    rec()->RecvURLData(foreign);
    EXPECT_EQ(published().version, 21);
    EXPECT_EQ(storedBytes().size(), 4096u);
}

TEST_F(UpdateClientTest, UnwritableStoredFileKeepsTheRecordUnpublished) {
    // A directory in the stored file's place: it cannot be read as the stored
    // document, so the request goes out, and it cannot be replaced either.
    ASSERT_EQ(::mkdir(dir.file(CRecInfo::kStoredFileName).c_str(), 0755), 0);
    server.setAnswer(answerWith(R"({"version": 21, "aid": "x"})"));
    check();
    EXPECT_EQ(server.seen().size(), 1u);
    const _UpdateInfo info = published();
    // Publishing depends on a successful store: the file could not be written, so the record stays
    // zero although the play state already has the flag.
    EXPECT_TRUE(allZero(&info, sizeof info));
    struct stat st;
    ASSERT_EQ(::stat(dir.file(CRecInfo::kStoredFileName).c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The screens then find nothing to show and clear the flags the answer set.
    EXPECT_EQ(CRecInfo::decideUpdatePopup(), 0);
    EXPECT_FALSE(gm->isUpdate());
}

TEST_F(UpdateClientTest, AnswerForAClosedClientIsDropped) {
    server.setAnswer(answerWith(R"({"version": 21, "aid": "x"})"));
    rec()->ConnectURL(url().c_str(), CRecInfo::kLaunchPhone);
    // The request may or may not be answered at this moment. Either way its result waits in the
    // task queue until runPostedTasks, so the client is gone before the answer can be applied.
    CRecInfo::CloseInstance();
    engine::HttpClient::getInstance()->waitIdle();
    // The task is still posted and run; it just finds its client closed.
    EXPECT_EQ(engine::runPostedTasks(), 1u);
    EXPECT_EQ(server.seen().size(), 1u);
    EXPECT_FALSE(gm->isUpdate());
    // published() creates a fresh client here, so this also shows that the late answer was not
    // handed to the successor.
    EXPECT_EQ(published().version, 0);
    EXPECT_TRUE(storedBytes().empty());
}

TEST_F(UpdateClientTest, PhoneTextTravelsInTheRequest) {
    rec()->ConnectURL(url().c_str(), "010-1234-\"5678\"");
    engine::HttpClient::getInstance()->waitIdle();
    engine::runPostedTasks();
    ASSERT_EQ(server.seen().size(), 1u);
    // The quotes in the phone text must be escaped for the request to parse at all; reading the
    // member back shows that they arrive unchanged.
    EXPECT_EQ(parse(server.seen()[0].decoded)["phone"].asString(), "010-1234-\"5678\"");
    // A phone text the request buffer cannot take sends nothing.
    restart();
    rec()->ConnectURL(url().c_str(), std::string(5000, '0').c_str());
    engine::HttpClient::getInstance()->waitIdle();
    engine::runPostedTasks();
    // Still the one request from above: the 5000-character phone text is dropped whole and not
    // sent cut short.
    EXPECT_EQ(server.seen().size(), 1u);
}

TEST(UpdateServiceUrl, BuiltFromSettingsOrTheRunnerOverride) {
    // The override is static and shared by the whole process, so the test clears it at both ends,
    // neither inheriting one nor leaving one behind.
    CRecInfo::resetServiceAddress();
    EXPECT_EQ(CRecInfo::makeServiceUrl("10.0.0.7", 8080),
              "http://10.0.0.7:8080/VantrelGameData/GameData.aspx");
    const std::string fromSettings = std::string("http://") + settings::kUpdateHost + ":" +
                                     std::to_string(settings::kUpdatePort) + "/VantrelGameData/GameData.aspx";
    EXPECT_EQ(CRecInfo::serviceUrl(), fromSettings);

    EXPECT_TRUE(CRecInfo::setServiceAddress("127.0.0.1", 18123));
    EXPECT_EQ(CRecInfo::serviceUrl(), "http://127.0.0.1:18123/VantrelGameData/GameData.aspx");
    // Refused are an empty host and hosts with a slash, an at sign, a colon or a space, which
    // would change how the URL is split up, as well as ports outside 1 to 65535; 0 and 65536 are
    // the nearest values on either side.
    const struct {
        const char* host;
        int port;
    } refused[] = {
        {"", 80},    {"127.0.0.1/evil", 80}, {"user@127.0.0.1", 80}, {"127.0.0.1:81", 80},
        {"a b", 80}, {"127.0.0.1", 0},       {"127.0.0.1", 65536},   {"127.0.0.1", -5},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(std::string(r.host) + " " + std::to_string(r.port));
        EXPECT_FALSE(CRecInfo::setServiceAddress(r.host, r.port));
        // A refused call keeps the override set before it and does not fall back to the settings.
        EXPECT_EQ(CRecInfo::serviceUrl(), "http://127.0.0.1:18123/VantrelGameData/GameData.aspx");
    }
    CRecInfo::resetServiceAddress();
    EXPECT_EQ(CRecInfo::serviceUrl(), fromSettings);
}

}  // namespace
