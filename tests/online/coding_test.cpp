// base64 and the SEED-CBC/PKCS#5 layer of the update service payload, checked
// against RFC 4648's examples and against the openssl command on real files.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "GameSettings.h"
#include "online/Base64.h"
#include "online/CRecInfo.h"
#include "tests/support/TempDir.h"

// The tests run text through base64 and the cipher layer and compare the results with published
// examples, with the openssl program or with the inverse call. encrypt() and decrypt() wrap the
// two cipher calls with a shared IV and buffers of the work-area sizes, and cipherBlockFor() uses
// encrypt() to make single blocks with chosen padding. The later tests join both layers: a JSON
// document goes out through makeJsonData and comes back through decriptJsonData, where a failure
// shows as an empty string. The comparison with openssl needs that program on the PATH.
extern char** environ;

namespace {

using testing_support::TempDir;

// One cipher block long. The openssl run passes the same IV as 32 hex zeros, two digits for a
// byte, so the two must change together.
const char kZeroIv[16] = {};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), std::streamsize(data.size()));
}

// Turns each byte into two digits, high half first: 0xAB gives "ab". The loop variable is unsigned
// because a negative char shifted right would index before the digit table.
std::string hexOf(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (unsigned char c : bytes) {
        s += digits[c >> 4];
        s += digits[c & 15];
    }
    return s;
}

// Runs a program with a fixed argument list (no shell); returns its exit status.
int run(const std::vector<std::string>& args) {
    // The pointers borrow the text of `args`, which outlives the child's start. posix_spawnp takes
    // non-const pointers and finds the end of the list by the null entry.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Searches the PATH for the program and hands it this process's environment. It returns an
    // error number rather than setting errno, so any non-zero value means no child was started.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    // A child ended by a signal has no exit status and counts as -1, like a failed start.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string encrypt(const std::string& plain, const char* key = settings::kSeedKey) {
    std::vector<char> out(CRecInfo::kEncryptWorkSize);
    const int n = CRecInfo::SEED_CBC_PKCS5_ENCRYPT(key, kZeroIv, plain.data(), int(plain.size()), out.data(),
                                                   int(out.size()));
    // The marker is nine bytes long, so it cannot pass for ciphertext, whose length is a multiple
    // of 16.
    return n < 0 ? std::string("<refused>") : std::string(out.data(), size_t(n));
}

// Decrypted length, or -1; `plain` gets the bytes without padding.
int decrypt(const std::string& cipher, std::string* plain = nullptr) {
    std::vector<char> out(CRecInfo::kDecryptWorkSize);
    const int n = CRecInfo::SEED_CBC_PKCS5_DECRYPT(settings::kSeedKey, kZeroIv, cipher.data(),
                                                   int(cipher.size()), out.data(), int(out.size()));
    // On a refusal `plain` keeps what it held before.
    if (plain && n >= 0) *plain = std::string(out.data(), size_t(n));
    return n;
}

// The ciphertext of one block whose decryption is exactly `block` (no padding added).
std::string cipherBlockFor(const std::string& block) {
    EXPECT_EQ(block.size(), 16u);
    // Sixteen bytes encrypt to 32: the block itself and a whole block of padding. In CBC the first
    // cipher block does not depend on later ones, so cutting off the second leaves a ciphertext
    // whose last plain byte, read as the padding count, is the caller's choice.
    return encrypt(block).substr(0, 16);
}

TEST(Base64, Rfc4648Examples) {
    const struct {
        const char* plain;
        const char* coded;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(base64_encode(c.plain), c.coded);
        EXPECT_EQ(base64_decode(c.coded), c.plain);
    }
}

TEST(Base64, AllByteValuesRoundTrip) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += char(i);
    // Lengths near both ends of the range cover each remainder by three: 254 leaves 2, 255 leaves
    // 0 and 256 leaves 1.
    for (size_t n : {size_t(0), size_t(1), size_t(2), size_t(3), size_t(254), size_t(255), size_t(256)}) {
        const std::string part = bytes.substr(0, n);
        const std::string coded = base64_encode(part);
        // Each started group of three bytes gives four characters: 254 and 255 bytes both give
        // 340, and 256 give 344.
        EXPECT_EQ(coded.size(), (n + 2) / 3 * 4);
        EXPECT_EQ(base64_decode(coded), part) << n;
    }
    // The bits of fb ff split into 62, 63 and 60, so this short input uses both characters of the
    // alphabet that are not letters or digits.
    EXPECT_EQ(base64_encode(std::string("\xfb\xff", 2)), "+/8=");
}

TEST(Base64, DecoderStopsAtTheFirstCharacterItDoesNotAccept) {
    const struct {
        const char* text;
        const char* bytes;
    } cases[] = {
        {"Zm9vYmFy\n", "foobar"},                           // line break after the last group
        {"Zm9vYmFy\r\n", "foobar"}, {"Zm9v\nYmFy", "foo"},  // anything after the break is not read
        {"Zm9=YmFy", "fo"},                                 // first '=' ends the input
        {"Zm9vY", "foo"},                                   // a lone final character gives nothing
        {"Zm9vYm", "foob"},         {"%%%%", ""},          {"Zm9v YmFy", "foo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(base64_decode(c.text), c.bytes);
    }
    EXPECT_TRUE(isBase64('A') && isBase64('z') && isBase64('0') && isBase64('+') && isBase64('/'));
    // '-' and '_' belong to the URL variant of base64, which is not accepted. The padding sign is
    // not part of the alphabet either.
    EXPECT_FALSE(isBase64('=') || isBase64('-') || isBase64('_') || isBase64('\n') || isBase64(0xC3));
}

TEST(SeedCbc, LengthsFollowPkcs5Padding) {
    // Padding adds 1 to 16 bytes, so the length is (n / 16 + 1) * 16: 15 gives 16, while 16 gives
    // 32 because a full block gains another.
    const struct {
        size_t plain;
        size_t cipher;
    } cases[] = {{0, 16}, {1, 16}, {15, 16}, {16, 32}, {17, 32}, {31, 32}, {32, 48}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(encrypt(std::string(c.plain, 'x')).size(), c.cipher);
    }
    // The empty text gives one block of sixteen bytes of value 16.
    std::vector<char> raw(CRecInfo::kDecryptWorkSize);
    // Called directly and not through decrypt(), which returns only the unpadded bytes. The result
    // is 0, yet the buffer still holds the padding and can be checked.
    const std::string empty = encrypt("");
    ASSERT_EQ(CRecInfo::SEED_CBC_PKCS5_DECRYPT(settings::kSeedKey, kZeroIv, empty.data(), 16, raw.data(),
                                               int(raw.size())),
              0);
    EXPECT_EQ(std::string(raw.data(), 16), std::string(16, '\x10'));
}

TEST(SeedCbc, EqualsOpensslForLengthsZeroToHundred) {
    TempDir dir;
    const std::string in = dir.file("plain.bin"), out = dir.file("cipher.bin");
    const std::string keyHex = hexOf(settings::kSeedKey);
    for (int len = 0; len <= 100; ++len) {
        SCOPED_TRACE(len);
        std::string plain;
        // 37 is odd, so no byte value repeats within one text, and adding the length makes the
        // texts differ from one length to the next.
        for (int i = 0; i < len; ++i) plain += char((i * 37 + len) & 0xff);
        writeFile(in, plain);
        // Without this, a run that wrote no output could be compared with the file of the previous
        // length.
        std::remove(out.c_str());
        // OpenSSL 3 keeps SEED in its legacy provider. Once a provider is named the default one is
        // no longer loaded by itself, so both are listed.
        ASSERT_EQ(run({"openssl", "enc", "-seed-cbc", "-K", keyHex, "-iv", std::string(32, '0'), "-provider",
                       "legacy", "-provider", "default", "-in", in, "-out", out}),
                  0);
        const std::string expected = readFile(out);
        EXPECT_EQ(hexOf(encrypt(plain)), hexOf(expected));
        std::string back;
        // Decrypts the program's output and not our own, so an error shared by encrypt() and
        // decrypt() cannot cancel out.
        EXPECT_EQ(decrypt(expected, &back), len);
        EXPECT_EQ(back, plain);
    }
}

TEST(SeedCbc, RoundTripOfLargeInputAndWorkAreaLimits) {
    std::string plain;
    // The longest text that fits: its single padding byte fills the work area exactly.
    for (int i = 0; i < CRecInfo::kEncryptWorkSize - 1; ++i) plain += char(i * 7);
    const std::string cipher = encrypt(plain);
    ASSERT_EQ(cipher.size(), size_t(CRecInfo::kEncryptWorkSize));
    std::string back;
    EXPECT_EQ(decrypt(cipher, &back), int(plain.size()));
    EXPECT_EQ(back, plain);

    // A plaintext that fills the encryption work area leaves no room for its padding.
    EXPECT_EQ(encrypt(std::string(CRecInfo::kEncryptWorkSize, 'a')), "<refused>");
    // Sixteen bytes less than the area gain a whole block of padding and fill it again.
    EXPECT_EQ(encrypt(std::string(CRecInfo::kEncryptWorkSize - 16, 'a')).size(),
              size_t(CRecInfo::kEncryptWorkSize));

    // Ciphertext longer than the decryption work area is refused before it is copied.
    EXPECT_EQ(decrypt(std::string(CRecInfo::kDecryptWorkSize + 16, 'a')), -1);

    // A destination too small for the result is refused, and left untouched.
    char small[16];
    // A known pattern, so that a partial write before the refusal would show.
    std::memset(small, 'z', sizeof small);
    // Sixteen bytes of text need 32 for the result, twice what `small` holds.
    EXPECT_EQ(CRecInfo::SEED_CBC_PKCS5_ENCRYPT(settings::kSeedKey, kZeroIv, "0123456789abcdef", 16, small,
                                               int(sizeof small)),
              -1);
    EXPECT_EQ(std::string(small, 16), std::string(16, 'z'));
    const std::string two = encrypt("0123456789abcdef");
    // The text alone would fit in 16 bytes, but the destination must have room for the padding
    // block too.
    EXPECT_EQ(CRecInfo::SEED_CBC_PKCS5_DECRYPT(settings::kSeedKey, kZeroIv, two.data(), 32, small,
                                               int(sizeof small)),
              -1);
}

TEST(SeedCbc, UndecodableCiphertextIsRefused) {
    // 23 bytes of text give 32 of ciphertext, so the cuts below to 17 and 31 bytes both end inside
    // the second block.
    const std::string good = encrypt("some text of the answer");
    // The valid padding counts are 1 to 16; 0 and 17 lie just outside, and 255 would turn negative
    // if read as a signed char.
    const struct {
        const char* name;
        std::string cipher;
    } cases[] = {
        {"no input", ""},
        {"not whole blocks", good.substr(0, 17)},
        {"one byte short", good.substr(0, good.size() - 1)},
        {"padding byte 0", cipherBlockFor(std::string(15, 'a') + '\0')},
        {"padding byte 17", cipherBlockFor(std::string(15, 'a') + '\x11')},
        {"padding byte 255", cipherBlockFor(std::string(15, 'a') + '\xff')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decrypt(c.cipher), -1);
    }
    // A whole block of padding (value 16) is valid and leaves nothing.
    EXPECT_EQ(decrypt(cipherBlockFor(std::string(16, '\x10'))), 0);
}

// Only the last byte counts: padding bytes before it are not compared, so an
// answer padded with zeros then the count decodes (p of 1 and 16 are the edges).
TEST(SeedCbc, OnlyTheLastPaddingByteCounts) {
    // In the first case the last byte, 2, removes two bytes and leaves 14, although the byte
    // before it says 3. Zeros are added as a counted string because a literal would end at its
    // first NUL.
    const struct {
        const char* name;
        std::string block;
        int length;
    } cases[] = {
        {"padding bytes disagree", std::string(14, 'a') + "\x03\x02", 14},
        {"zeros then the count", std::string(10, 'a') + std::string(5, '\0') + "\x06", 10},
        {"count 1", std::string(15, 'a') + "\x01", 15},
        {"count 16 over text", std::string(15, 'a') + "\x10", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string plain;
        EXPECT_EQ(decrypt(cipherBlockFor(c.block), &plain), c.length);
        EXPECT_EQ(plain, c.block.substr(0, size_t(c.length)));
    }
    // The same for a whole answer: zeros then the count decode to the JSON text.
    const std::string json = "{\"a\":1}";
    // The text has 7 bytes, so 8 zeros and a count of 9 fill the block of 16.
    std::string padded = json + std::string(16 - json.size() - 1, '\0') + char(16 - json.size());
    const std::string cipher = cipherBlockFor(padded);
    EXPECT_EQ(CRecInfo::decriptJsonData(
                  base64_encode(reinterpret_cast<const unsigned char*>(cipher.data()), cipher.size())),
              json);
}

TEST(JsonCoding, RequestBodyIsTheStyledTextEncryptedAndBase64) {
    Json::Value request;
    request["ifid"] = "MD_GAMEINFO";
    request["gameid"] = "1170";
    request["platform"] = 5;
    request["phone"] = "00000000000";
    const std::string body = CRecInfo::makeJsonData(request);
    // The body holds no line breaks or other characters outside the alphabet and its padding sign.
    for (char c : body) ASSERT_TRUE(isBase64(static_cast<unsigned char>(c)) || c == '=') << body;

    const std::string expectedText =
        "{\n"
        "   \"gameid\" : \"1170\",\n"
        "   \"ifid\" : \"MD_GAMEINFO\",\n"
        "   \"phone\" : \"00000000000\",\n"
        "   \"platform\" : 5\n"
        "}\n";
    // Fixes the exact bytes of the request: keys in sorted order, three spaces of indent and a
    // final line break, all of which are encrypted too.
    EXPECT_EQ(body, base64_encode(encrypt(expectedText)));
    EXPECT_EQ(CRecInfo::decriptJsonData(body), expectedText);
}

TEST(JsonCoding, AnswerBodiesThatDoNotDecodeGiveNothing) {
    const std::string text = "{\"result\":\"MD_0000\"}";
    const std::string body = base64_encode(encrypt(text));
    EXPECT_EQ(CRecInfo::decriptJsonData(body), text);
    // A line end after the body does no harm because the base64 decoder stops at it.
    EXPECT_EQ(CRecInfo::decriptJsonData(body + "\r\n"), text);

    const std::string big = base64_encode(encrypt(std::string(4096, ' ')));  // 4112 bytes of ciphertext
    // The 20-byte text gives 32 bytes of ciphertext and 44 characters. Dropping four leaves 30
    // bytes and keeping ten leaves 7, neither a whole number of blocks. The bodies starting with
    // '!' or '<' decode to no bytes at all.
    const struct {
        const char* name;
        std::string body;
    } cases[] = {
        {"empty", ""},
        {"truncated", body.substr(0, body.size() - 4)},
        {"truncated mid-group", body.substr(0, 10)},
        {"not base64", "!!!! this is not base64 !!!!"},
        {"html error page", "<html><body>500</body></html>"},
        {"ciphertext over 4096 bytes", big},
        {"other key", base64_encode(encrypt(text, "0000000000000000"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CRecInfo::decriptJsonData(c.body), "");
    }
}

TEST(JsonCoding, DocumentTooLongForTheBufferGivesNoBody) {
    Json::Value doc;
    // The styled text adds 16 bytes around the value, 4086 in all, and ten bytes of padding bring
    // it to exactly 4096.
    doc["a"] = std::string(4070, 'x');  // styled text just under 4096 bytes
    const std::string body = CRecInfo::makeJsonData(doc);
    ASSERT_FALSE(body.empty());
    EXPECT_EQ(CRecInfo::decriptJsonData(body).size(), Json::StyledWriter().write(doc).size());

    doc["a"] = std::string(5000, 'x');
    EXPECT_EQ(CRecInfo::makeJsonData(doc), "");
}

}  // namespace
