// The update check end to end over each HTTP path the game has: libcurl (the
// desktop backend) and, built into a second executable, the Android backend's
// path through the Java helper class com.vantrel.engine.NativeHttp in a real
// JVM. The same expectations hold for both: the client's answer as HttpClient
// delivers it, and the update state the check leaves, for a normal answer, an
// HTTP error, a time-out and a refused connection, all against servers on
// 127.0.0.1 (the update service stand-in among them).
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "GameSettings.h"
#include "engine/platform/EngineThread.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Log.h"
#include "online/CRecInfo.h"
#include "records/GameManager.h"
#include "records/PlayerInfo.h"
#include "tests/support/FreshGame.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempDir.h"
#include "tools/updateserver/UpdateServer.h"

#ifdef UPDATE_OVER_JAVA
#include "JniEntryPoints.h"
#include "JvmSupport.h"
// Sends POST requests through HttpClient to loopback servers and checks both the response handed
// back and the state that an update check leaves in the game. Each request takes the same path: it
// is sent, waitIdle lets the transfer end, and runPostedTasks then delivers the completion on the
// test's thread, which plays the engine thread. The fixture resets the game around each test,
// because the client, the game's records and the update state are shared singletons, and it
// shortens the client's time-outs for the same span.
#define UpdateOverHttpTest UpdateOverJavaTest
#else
// The fixture and its TEST_F lines expand this name, so the two executables report their results
// under different suite names.
#define UpdateOverHttpTest UpdateOverCurlTest
#endif

namespace {

using testing_support::HttpReply;
using testing_support::LoopbackHttpServer;
using testing_support::SeenHttpRequest;

class UpdateOverHttpTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
#ifdef UPDATE_OVER_JAVA
        // As the app loads the library: JNI_OnLoad finds the helper class.
        JavaVM* vm = jvm_support::vm();
        ASSERT_NE(vm, nullptr);
        // Must come before the first request. JNI_OnLoad returns the JNI version it needs, so
        // another value here means that the setup failed.
        ASSERT_EQ(JNI_OnLoad(vm, nullptr), JNI_VERSION_1_4);
#endif
    }
    void SetUp() override {
        // Set first, so that the stored update file lands in dir, where storedSize looks for it,
        // and not among the files of a real game.
        engine::FileUtils::getInstance()->setWritablePath(dir.path());
        testing_support::FreshGame::reset();
        // Seconds, for connecting and for the whole request. The slow-server tests choose their
        // delays around these 2 seconds.
        engine::HttpClient::getInstance()->setTimeouts(2, 2);
        ASSERT_TRUE(service.start(0));
        updateserver::Answer answer;
        answer.notice = "notice";
        Json::Reader().parse(R"({"version": 21, "aid": "com.vantrel.next", "darkmode": 1})", answer.data);
        service.setAnswer(answer);
        // The same encoded answer that the update service gives. The failing and slow servers send
        // it too, so a check that changes nothing was stopped by the status or the time-out and
        // not by a bad body.
        body = updateserver::encodeAnswer(answer);
    }
    void TearDown() override {
        // A transfer still running would see the time-outs change and could post its completion
        // into the next test's game.
        engine::HttpClient::getInstance()->waitIdle();
        engine::HttpClient::getInstance()->setTimeouts(settings::kHttpConnectTimeoutSeconds,
                                                       settings::kHttpTimeoutSeconds);
        testing_support::FreshGame::reset();
    }

    // One request as the update client sends it, carried to the engine thread.
    engine::HttpResponse request(const std::string& url, const std::string& data = "payload") {
        engine::HttpResponse seen;
        int calls = 0;
        engine::HttpRequest r;
        r.type = engine::HttpRequest::Type::POST;
        r.url = url;
        r.requestData = data;
        r.headers = {"X-Probe: one"};
        r.tag = "probe";
        // The callback and this pointer refer to locals of this function. That holds only because
        // the completion is run below, before the function returns.
        r.userData = &calls;
        r.callback = [&](const engine::HttpResponse& response) {
            ++calls;
            seen = response;
        };
        engine::HttpClient::getInstance()->send(std::move(r));
        engine::HttpClient::getInstance()->waitIdle();
        EXPECT_EQ(calls, 0) << "the completion runs on the engine thread";
        // Exactly one task, so the queue has to be empty when request is called; something left
        // over from earlier would be counted here.
        EXPECT_EQ(engine::runPostedTasks(), 1u);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(seen.tag, "probe");
        EXPECT_EQ(seen.userData, &calls);
        return seen;
    }
    // One update check as the launch makes it.
    void check(const std::string& url) {
        CRecInfo::sharedInstance()->ConnectURL(url.c_str(), CRecInfo::kLaunchPhone);
        engine::HttpClient::getInstance()->waitIdle();
        engine::runPostedTasks();
    }
    _UpdateInfo published() {
        _UpdateInfo info;
        // Filled with a non-zero pattern first, so that a field GetUpdateInfo leaves alone shows
        // up as rubbish and not as a believable 0.
        std::memset(&info, 0xAB, sizeof info);
        CRecInfo::sharedInstance()->GetUpdateInfo(&info);
        return info;
    }
    size_t storedSize() const {
        std::vector<uint8_t> data;
        (void)engine::readWholeFile(dir.file(CRecInfo::kStoredFileName), data);
        // The read result is ignored on purpose: a missing file leaves data empty, so 0 stands for
        // no file as well as for an empty one.
        return data.size();
    }
    // Nothing of the answer reached the game.
    void expectUntouched() {
        // Looks at each place where the good answer would show: the update flag, the published
        // info, the stored file and the dark mode setting.
        EXPECT_FALSE(GameManager::Instance()->isUpdate());
        EXPECT_EQ(published().version, 0);
        EXPECT_EQ(storedSize(), 0u);
        EXPECT_FALSE(PlayerInfo::Instance()->getUseDarkModeSetting());
    }

    testing_support::TempDir dir;
    updateserver::UpdateServer service{settings::kUpdatePath};
    std::string body;
};

TEST_F(UpdateOverHttpTest, NormalAnswerSetsTheUpdateState) {
    check(CRecInfo::makeServiceUrl("127.0.0.1", service.port()));
    ASSERT_EQ(service.seen().size(), 1u);
    EXPECT_EQ(service.seen()[0].method, "POST");
    EXPECT_NE(service.seen()[0].decoded.find("\"ifid\" : \"MD_GAMEINFO\""), std::string::npos);
    EXPECT_TRUE(GameManager::Instance()->isUpdate());
    const _UpdateInfo info = published();
    EXPECT_EQ(info.version, 21);
    EXPECT_STREQ(info.aid, "com.vantrel.next");
    // The answer has no subversion, and a missing number is published as 0.
    EXPECT_EQ(info.subversion, 0);
    // The stored file has a fixed size of 4096 bytes, however short the answer is.
    EXPECT_EQ(storedSize(), 4096u);
    EXPECT_TRUE(PlayerInfo::Instance()->getUseDarkModeSetting());
}

TEST_F(UpdateOverHttpTest, HttpErrorWithAGoodBodyChangesNothing) {
    // The body alone would be accepted, so only the status 500 can keep the update state
    // unchanged.
    LoopbackHttpServer failing([&](const SeenHttpRequest&) { return HttpReply{500, body, {}}; });
    check(failing.url(settings::kUpdatePath));
    EXPECT_EQ(failing.requestCount(), 1u);
    expectUntouched();
}

TEST_F(UpdateOverHttpTest, TimeOutChangesNothing) {
    LoopbackHttpServer slow([&](const SeenHttpRequest&) { return HttpReply{200, body, {}}; });
    // The 6 seconds lie beyond both the 2 second time-out and the 5 second limit below, so a
    // client that waited for the reply would fail the time check.
    slow.setReplyDelay(std::chrono::milliseconds(6000));
    const auto start = std::chrono::steady_clock::now();
    check(slow.url(settings::kUpdatePath));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 5.0) << "the 2 s time-out did not end the request";
    // A client that quietly repeats a POST after a failure would make this 2.
    EXPECT_EQ(slow.requestCount(), 1u) << "the request is sent once, never again";
    slow.stop();
    expectUntouched();
}

TEST_F(UpdateOverHttpTest, RefusedConnectionChangesNothing) {
    testing_support::RefusedPort refused;
    check(refused.url(settings::kUpdatePath));
    expectUntouched();
}

// What HttpClient hands the update client in each case.
TEST_F(UpdateOverHttpTest, CompletionsCarryStatusBodyAndFailure) {
    LoopbackHttpServer echo([&](const SeenHttpRequest& r) {
        // Any other path sends back the body and the X-Probe header, so echo:payload:one proves
        // that both arrived unchanged.
        if (r.path == "/missing") return HttpReply{404, "no such page", {}};
        return HttpReply{200, "echo:" + r.body + ":" + r.header("X-Probe"), {}};
    });
    engine::HttpResponse ok = request(echo.url("/x"));
    EXPECT_TRUE(ok.succeed);
    EXPECT_EQ(ok.responseCode, 200);
    EXPECT_EQ(std::string(ok.data.begin(), ok.data.end()), "echo:payload:one");
    EXPECT_TRUE(ok.errorBuffer.empty()) << ok.errorBuffer;
    const std::vector<SeenHttpRequest> seen = echo.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
#ifdef UPDATE_OVER_JAVA
    // It was HttpURLConnection that asked.
    EXPECT_EQ(seen[0].header("User-Agent").rfind("Java", 0), 0u) << seen[0].header("User-Agent");
#endif

    engine::HttpResponse empty = request(echo.url("/x"), "");
    EXPECT_TRUE(empty.succeed);
    EXPECT_EQ(std::string(empty.data.begin(), empty.data.end()), "echo::one");

    engine::HttpResponse missing = request(echo.url("/missing"));
    EXPECT_FALSE(missing.succeed);
    // A 404 is still a full HTTP answer: the code and the page are handed over, and only succeed
    // and errorBuffer mark it as a failure.
    EXPECT_EQ(missing.responseCode, 404);
    EXPECT_EQ(std::string(missing.data.begin(), missing.data.end()), "no such page");  // kept
    EXPECT_EQ(missing.errorBuffer, "HTTP status 404");

    testing_support::RefusedPort refused;
    engine::HttpResponse nobody = request(refused.url("/"));
    EXPECT_FALSE(nobody.succeed);
    // 0 means that no HTTP answer came at all, which tells a dead connection from an error status.
    EXPECT_EQ(nobody.responseCode, 0);
    EXPECT_FALSE(nobody.errorBuffer.empty());

    echo.setReplyDelay(std::chrono::milliseconds(6000));
    engine::HttpResponse late = request(echo.url("/x"));
    EXPECT_FALSE(late.succeed);
    EXPECT_FALSE(late.errorBuffer.empty());
    EXPECT_TRUE(late.data.empty());
    echo.stop();

    engine::HttpResponse ftp = request("ftp://127.0.0.1/x");
    EXPECT_FALSE(ftp.succeed);
    // Even a URL the client will not fetch gets its completion through the queue, since request
    // itself checks for exactly one task.
    EXPECT_EQ(ftp.errorBuffer, "unsupported URL");
}

TEST_F(UpdateOverHttpTest, ShutdownCancelsWhatIsInFlightAndLaterRequestsStillGo) {
    LoopbackHttpServer slow([&](const SeenHttpRequest&) { return HttpReply{200, "late", {}}; });
    // Shorter than the 2 second time-out, so the time-out can't be what ends the request, and long
    // enough for the shutdown to arrive before the answer.
    slow.setReplyDelay(std::chrono::milliseconds(1500));
    engine::HttpResponse seen;
    int calls = 0;
    engine::HttpRequest r;
    r.url = slow.url("/x");
    r.tag = "slow";
    r.callback = [&](const engine::HttpResponse& response) {
        ++calls;
        seen = response;
    };
    engine::HttpClient::getInstance()->send(std::move(r));
    // Waits up to 2 seconds (200 times 10 ms) until the server has the request. Without this the
    // shutdown might hit a request that has not left yet.
    for (int i = 0; i < 200 && slow.requestCount() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    engine::HttpClient::getInstance()->shutdown();
    engine::HttpClient::getInstance()->waitIdle();
    // The cancelled request still gets its one completion, so a caller waiting for an answer is
    // not left hanging.
    EXPECT_EQ(engine::runPostedTasks(), 1u);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(seen.succeed);
    EXPECT_EQ(seen.errorBuffer, "cancelled");
    EXPECT_EQ(seen.tag, "slow");
    // The server's late answer, once written, is not delivered a second time.
    for (int i = 0; i < 1000 && slow.answeredCount() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(slow.answeredCount(), 1u);
    engine::HttpClient::getInstance()->waitIdle();
    // The server has written its answer by now, so an empty queue means that the client dropped
    // it.
    EXPECT_EQ(engine::runPostedTasks(), 0u);
    EXPECT_EQ(calls, 1);

    slow.setReplyDelay(std::chrono::milliseconds(0));
    // The client works again after a shutdown without any call to restart it.
    engine::HttpResponse again = request(slow.url("/y"));
    EXPECT_TRUE(again.succeed) << again.errorBuffer;
}

}  // namespace
