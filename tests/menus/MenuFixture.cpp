/*
 * Feeds a game document to CRecInfo as a successful HTTP reply, packed by the update server's own
 * encoder, so a test needs no network.
 */
#include "MenuFixture.h"

#include <json/json.h>

#include "engine/platform/HttpClient.h"
#include "tools/updateserver/UpdateServer.h"

void MenuTest::publishUpdate(const std::string& dataJson) {
    updateserver::Answer answer;
    Json::Reader reader;
    // ASSERT_TRUE returns from this function, so a malformed document publishes nothing.
    ASSERT_TRUE(reader.parse(dataJson, answer.data)) << dataJson;
    const std::string body = updateserver::encodeAnswer(answer);
    engine::HttpResponse response;
    response.succeed = true;
    response.responseCode = 200;
    response.data.assign(body.begin(), body.end());
    response.tag = CRecInfo::kRequestTag;
    CRecInfo::sharedInstance()->RecvURLData(response);
}
