// The update service stand-in, spoken to over a real loopback socket.
#include "tools/updateserver/UpdateServer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "GameSettings.h"
#include "engine/platform/Socket.h"
#include "online/Base64.h"
#include "online/CRecInfo.h"

namespace {

using updateserver::Answer;
using updateserver::UpdateServer;

// Status stays 0 when the connection or the send fails, or when the reply is too short to hold a
// code, so a broken exchange matches none of the statuses the tests expect.
struct HttpReply {
    int status = 0;
    std::string body;
};

// Sends one raw HTTP request to 127.0.0.1:port and reads the reply to its end.
HttpReply exchange(int port, const std::string& request) {
    HttpReply reply;
    const int fd = engine::net::connectTcp("127.0.0.1", port, 5000);
    if (fd < 0) return reply;
    if (!engine::net::sendAll(fd, request)) return reply;
    std::string in;
    char buf[4096];
    // The loop ends when recvSome returns zero or less, so a complete reply depends on the server
    // closing its side. The requests do not ask for that.
    ssize_t n;
    while ((n = engine::net::recvSome(fd, buf, sizeof buf)) > 0) in.append(buf, size_t(n));
    ::close(fd);
    // Skip an interim "100 Continue".
    while (in.rfind("HTTP/1.1 100", 0) == 0) in.erase(0, in.find("\r\n\r\n") + 4);
    // In "HTTP/1.1 200" the code takes the three characters from offset 9. The size check also
    // keeps substr from throwing on a shorter reply.
    if (in.size() > 12) reply.status = std::atoi(in.substr(9, 3).c_str());
    const size_t bodyAt = in.find("\r\n\r\n");
    if (bodyAt != std::string::npos) reply.body = in.substr(bodyAt + 4);
    return reply;
}

// The extra text goes straight before the blank line that ends the headers, so it must be whole
// header lines, each with its own "\r\n".
std::string post(const std::string& path, const std::string& body, const std::string& extra = "") {
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n" + extra + "\r\n" + body;
}

Json::Value parse(const std::string& text) {
    Json::Value v;
    Json::Reader reader;
    EXPECT_TRUE(reader.parse(text, v)) << text;
    return v;
}

Json::Value gameRequest() {
    Json::Value r;
    r["ifid"] = "MD_GAMEINFO";
    r["gameid"] = "1170";
    r["platform"] = 5;
    r["phone"] = "00000000000";
    return r;
}

class UpdateServerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server_.start(0)); }
    UpdateServer server_{settings::kUpdatePath};
};

TEST_F(UpdateServerTest, AnswersTheGameRequestWithTheCodedDocument) {
    Answer answer;
    answer.notice = "hello";
    answer.data["version"] = 21;
    answer.data["aid"] = "com.vantrel.next";
    answer.data["darkmode"] = 1;
    server_.setAnswer(answer);

    const std::string body = CRecInfo::makeJsonData(gameRequest());
    for (const std::string& extra : {std::string(), std::string("Expect: 100-continue\r\n")}) {
        SCOPED_TRACE(extra);
        const HttpReply reply = exchange(server_.port(), post(settings::kUpdatePath, body, extra));
        ASSERT_EQ(reply.status, 200);
        // Decoding gives the outer document. Its noti_txt and game_var are strings that hold JSON
        // themselves, so each needs a second parse.
        const Json::Value doc = parse(CRecInfo::decriptJsonData(reply.body));
        EXPECT_EQ(doc["result"].asString(), "MD_0000");
        EXPECT_EQ(parse(doc["noti_txt"].asString())["kr"].asString(), "hello");
        const Json::Value data = parse(doc["game_var"].asString())["data"];
        EXPECT_EQ(data["version"].asInt(), 21);
        EXPECT_EQ(data["aid"].asString(), "com.vantrel.next");
        EXPECT_EQ(data["darkmode"].asInt(), 1);
    }
    ASSERT_EQ(server_.seen().size(), 2u);
    // Parsed values are compared instead of text, so key order and spacing do not matter.
    EXPECT_EQ(parse(server_.seen()[0].decoded), gameRequest());
}

TEST_F(UpdateServerTest, RefusesWhatIsNotTheGameRequest) {
    const std::string good = CRecInfo::makeJsonData(gameRequest());
    char cipher[64];
    const char iv[16] = {};
    // This makes a body that decrypts properly but fails as JSON. The 11 bytes are padded with 5
    // more to one 16-byte block, hence n is 16.
    const int n = CRecInfo::SEED_CBC_PKCS5_ENCRYPT(settings::kSeedKey, iv, "plain words", 11, cipher, 64);
    ASSERT_EQ(n, 16);
    const std::string notJson = base64_encode(reinterpret_cast<unsigned char*>(cipher), size_t(n));
    // Rows hold whole raw requests because post() can build neither a GET nor a false length. The
    // 413 row sends headers only, so the refusal has to come from the announced Content-Length
    // alone.
    const struct {
        const char* name;
        std::string request;
        int status;
    } cases[] = {
        {"undecodable body", post(settings::kUpdatePath, "not base64 at all"), 400},
        {"decodes but is not JSON", post(settings::kUpdatePath, notJson), 400},
        {"other path", post("/other", good), 404},
        {"GET", std::string("GET ") + settings::kUpdatePath + " HTTP/1.1\r\nHost: x\r\n\r\n", 405},
        {"body over 1 MiB announced",
         std::string("POST ") + settings::kUpdatePath + " HTTP/1.1\r\nContent-Length: 99999999999\r\n\r\n",
         413},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HttpReply reply = exchange(server_.port(), c.request);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.body, "");
    }
    // Still serving afterwards.
    EXPECT_EQ(exchange(server_.port(), post(settings::kUpdatePath, good)).status, 200);
}

}  // namespace
