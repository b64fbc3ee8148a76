/*
 * Runs the shared HTTP client against small servers inside the test process and checks what both
 * ends saw. A test that sends records the callback in a Completion, waits until the client is idle
 * and then runs the posted tasks, because the callback is delivered only there, on the thread that
 * runs them. The client is a singleton, so the fixture sets its timeouts and empties the task
 * queue before each test. After each test it waits for open transfers before emptying the queue
 * again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/EngineThread.h"
#include "engine/platform/HttpClient.h"
#include "tests/support/LoopbackHttpServer.h"

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;
using testing_support::HttpReply;
using testing_support::LoopbackHttpServer;
using testing_support::RefusedPort;
using testing_support::SeenHttpRequest;

namespace {

// Counting the calls shows a callback that never came as well as one that came twice. Until a
// callback runs, thread holds the id that belongs to no thread.
struct Completion {
    int calls = 0;
    HttpResponse response;
    std::thread::id thread;
};

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::clearPostedTasks();
        // Five seconds to connect and ten in total. Some tests change these on the shared client,
        // so they are set anew each time.
        client()->setTimeouts(5, 10);
    }
    void TearDown() override {
        // Waiting comes first: a transfer still running could post its completion after the queue
        // was cleared, and that callback refers to a Completion which is gone by then.
        client()->waitIdle();
        engine::clearPostedTasks();
    }
    static HttpClient* client() { return HttpClient::getInstance(); }

    // Sends and attaches a callback that records into `out`.
    static void sendRecorded(HttpRequest request, Completion& out) {
        // The callback keeps a reference, so out must stay alive and in place until the posted
        // tasks have run or been cleared.
        request.callback = [&out](const HttpResponse& r) {
            ++out.calls;
            out.response = r;
            out.thread = std::this_thread::get_id();
        };
        client()->send(std::move(request));
    }

    // One request, completed and delivered on this thread.
    static Completion roundTrip(HttpRequest request) {
        // The callback has already run when c is returned, so its reference to this local is not
        // used afterwards.
        Completion c;
        sendRecorded(std::move(request), c);
        client()->waitIdle();
        engine::runPostedTasks();
        return c;
    }

    static std::string body(const HttpResponse& r) { return std::string(r.data.begin(), r.data.end()); }
};

TEST_F(HttpClientTest, PostRoundTripDeliversOnTheEngineThread) {
    LoopbackHttpServer server([](const SeenHttpRequest& r) {
        return HttpReply{201, "answer to " + r.body, {}};
    });
    // Only the address matters: it has to come back unchanged as userData.
    int marker = 0;
    HttpRequest req;
    req.type = HttpRequest::Type::POST;
    req.url = server.url("/VantrelGameData/GameData.aspx");
    // The length is given because the text has a zero byte in it: 11 characters, the zero and 3
    // more make 15. Built from the bare literal the string would end after 11, and the test would
    // not show that bodies are binary.
    req.requestData = std::string("payload=abc\0def", 15);
    req.headers = {"X-Game: tunnelry"};
    req.tag = "devadozRec.dat";
    req.userData = &marker;

    Completion c;
    // The request is passed as a copy, so req can still be compared with what the server saw.
    sendRecorded(req, c);
    client()->waitIdle();
    EXPECT_EQ(c.calls, 0) << "the completion must wait for the engine thread";
    EXPECT_EQ(engine::runPostedTasks(), 1u);

    ASSERT_EQ(c.calls, 1);
    EXPECT_EQ(c.thread, std::this_thread::get_id());
    EXPECT_TRUE(c.response.succeed);
    EXPECT_EQ(c.response.responseCode, 201);
    EXPECT_EQ(body(c.response), "answer to " + req.requestData);
    EXPECT_EQ(c.response.tag, "devadozRec.dat");
    EXPECT_EQ(c.response.userData, &marker);

    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].path, "/VantrelGameData/GameData.aspx");
    EXPECT_EQ(seen[0].body, req.requestData);
    // Sent as X-Game and looked up in lower case, since header names do not depend on case.
    EXPECT_EQ(seen[0].header("x-game"), "tunnelry");
}

TEST_F(HttpClientTest, GetSendsNoBody) {
    LoopbackHttpServer server([](const SeenHttpRequest& r) {
        return HttpReply{200, r.method + " " + r.path, {}};
    });
    HttpRequest req;
    req.type = HttpRequest::Type::GET;
    req.url = server.url("/list?day=3");
    Completion c = roundTrip(req);
    ASSERT_EQ(c.calls, 1);
    EXPECT_TRUE(c.response.succeed);
    // The query has to reach the server as part of the path.
    EXPECT_EQ(body(c.response), "GET /list?day=3");
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_TRUE(server.requests()[0].body.empty());
}

struct StatusCase {
    int status;
    bool succeed;
};

// gtest finds this by its name and uses it to show the parameter in failure messages, in place of
// raw bytes.
void PrintTo(const StatusCase& c, std::ostream* os) {
    *os << "status " << c.status;
}

// Takes the fixture's set-up and helpers and adds the status parameter, so each status runs as a
// test of its own.
class HttpStatusTest : public HttpClientTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(HttpStatusTest, SuccessOnlyFor2xxAndBodyIsKept) {
    const StatusCase sc = GetParam();
    LoopbackHttpServer server([sc](const SeenHttpRequest&) {
        return HttpReply{sc.status, "body of " + std::to_string(sc.status), {}};
    });
    HttpRequest req;
    req.url = server.url("/s");
    req.requestData = "x";
    req.tag = "t";
    Completion c = roundTrip(req);
    ASSERT_EQ(c.calls, 1);
    EXPECT_EQ(c.response.succeed, sc.succeed);
    EXPECT_EQ(c.response.responseCode, sc.status);
    // An error status still hands over the server's body, so a caller can read the reason in it.
    EXPECT_EQ(body(c.response), "body of " + std::to_string(sc.status));
    EXPECT_EQ(c.response.tag, "t");
    if (!sc.succeed) {
        // The error text must contain the number, such as 404. Nothing is asked of errorBuffer on
        // success.
        EXPECT_NE(c.response.errorBuffer.find(std::to_string(sc.status)), std::string::npos)
            << c.response.errorBuffer;
    }
}

INSTANTIATE_TEST_SUITE_P(Statuses, HttpStatusTest,
                         ::testing::Values(StatusCase{200, true}, StatusCase{202, true},
                                           StatusCase{299, true}, StatusCase{403, false},
                                           StatusCase{404, false}, StatusCase{500, false},
                                           StatusCase{503, false}),
                         [](const ::testing::TestParamInfo<StatusCase>& info) {
                             // gtest allows only letters, digits and underscores here, and the
                             // names must differ: 404 gives Status404.
                             return "Status" + std::to_string(info.param.status);
                         });

TEST_F(HttpClientTest, RefusedConnectionFailsWithoutStatus) {
    RefusedPort refused;
    HttpRequest req;
    req.url = refused.url("/x");
    req.tag = "refused";
    Completion c = roundTrip(req);
    ASSERT_EQ(c.calls, 1);
    EXPECT_FALSE(c.response.succeed);
    // With no server there is no status, and 0 tells this apart from a server that answered with
    // an error.
    EXPECT_EQ(c.response.responseCode, 0);
    EXPECT_FALSE(c.response.errorBuffer.empty());
    EXPECT_EQ(c.response.tag, "refused");
    // Failures take the same route as successes and are also delivered by runPostedTasks.
    EXPECT_EQ(c.thread, std::this_thread::get_id());
}

TEST_F(HttpClientTest, SlowAnswerTimesOut) {
    LoopbackHttpServer server([](const SeenHttpRequest&) { return HttpReply{200, "too late", {}}; });
    server.setReplyDelay(std::chrono::seconds(20));
    // Connecting to the loopback server works, so it is the total limit of 1 second that ends the
    // wait, long before the 20 second delay is over.
    client()->setTimeouts(1, 1);
    HttpRequest req;
    req.url = server.url("/slow");
    Completion c = roundTrip(req);
    ASSERT_EQ(c.calls, 1);
    EXPECT_FALSE(c.response.succeed);
    EXPECT_EQ(c.response.responseCode, 0);
    EXPECT_TRUE(c.response.data.empty());
    EXPECT_NE(c.response.errorBuffer.find("timed out"), std::string::npos) << c.response.errorBuffer;
    // The request did arrive, and it was not sent again after the timeout.
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(HttpClientTest, SeveralRequestsInFlightEachKeepTheirTagAndUserData) {
    // Counts the handlers running now, and below it the highest such count. Both are atomic
    // because handlers may overlap on several threads.
    std::atomic<int> inHandler{0};
    std::atomic<int> mostAtOnce{0};
    LoopbackHttpServer server([&](const SeenHttpRequest& r) {
        int now = ++inHandler;
        int seen = mostAtOnce.load();
        // Raises the maximum without a lock. When another thread got in first, the exchange fails
        // and loads the newer value into seen: with now = 3 and 4 already stored, seen becomes 4
        // and the loop ends without lowering it.
        while (now > seen && !mostAtOnce.compare_exchange_weak(seen, now)) {
        }
        // Holding each request for 300 ms gives the others time to arrive, so overlapping requests
        // show up in the count.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        --inHandler;
        return HttpReply{200, "reply " + r.path, {}};
    });
    constexpr int kCount = 8;
    int userData[kCount] = {};
    // Made at full size before anything is sent: the callbacks hold references to the elements,
    // which growing the vector would break.
    std::vector<Completion> done(kCount);
    for (int i = 0; i < kCount; ++i) {
        HttpRequest req;
        req.url = server.url("/r" + std::to_string(i));
        req.tag = "tag" + std::to_string(i);
        req.userData = &userData[i];
        sendRecorded(req, done[i]);
    }
    client()->waitIdle();
    EXPECT_EQ(engine::runPostedTasks(), size_t(kCount));
    for (int i = 0; i < kCount; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(done[i].calls, 1);
        EXPECT_TRUE(done[i].response.succeed);
        EXPECT_EQ(body(done[i].response), "reply /r" + std::to_string(i));
        EXPECT_EQ(done[i].response.tag, "tag" + std::to_string(i));
        EXPECT_EQ(done[i].response.userData, &userData[i]);
        EXPECT_EQ(done[i].thread, std::this_thread::get_id());
    }
    EXPECT_EQ(server.requestCount(), size_t(kCount));
    // More than one at a time is enough; how many of the eight overlap is left open.
    EXPECT_GT(mostAtOnce.load(), 1) << "requests were served one after another";
}

TEST_F(HttpClientTest, OnlyHttpAndHttpsUrlsAreSent) {
    // Besides the foreign schemes there is an address with no scheme and an empty string.
    const char* urls[] = {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "127.0.0.1/x",
                          ""};
    for (const char* url : urls) {
        SCOPED_TRACE(url);
        HttpRequest req;
        req.url = url;
        req.tag = "bad";
        Completion c = roundTrip(req);
        // A refused URL still completes exactly once, so a caller waiting for its callback is not
        // left hanging.
        ASSERT_EQ(c.calls, 1);
        EXPECT_FALSE(c.response.succeed);
        EXPECT_EQ(c.response.responseCode, 0);
        EXPECT_EQ(c.response.tag, "bad");
        EXPECT_FALSE(c.response.errorBuffer.empty());
        EXPECT_TRUE(c.response.data.empty());
    }
}

TEST_F(HttpClientTest, RedirectsAreFollowedOnlyToHttp) {
    LoopbackHttpServer server([](const SeenHttpRequest& r) {
        if (r.path == "/to-file") return HttpReply{302, "", {{"Location", "file:///etc/hostname"}}};
        if (r.path == "/to-ftp") return HttpReply{302, "", {{"Location", "ftp://127.0.0.1/x"}}};
        // This Location is a bare path, so the client also has to resolve it against the server's
        // address.
        if (r.path == "/to-http") return HttpReply{302, "", {{"Location", "/final"}}};
        return HttpReply{200, "final", {}};
    });
    struct Case {
        const char* path;
        bool succeed;
    } cases[] = {{"/to-http", true}, {"/to-file", false}, {"/to-ftp", false}};
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.path);
        HttpRequest req;
        req.type = HttpRequest::Type::GET;
        req.url = server.url(cs.path);
        Completion c = roundTrip(req);
        ASSERT_EQ(c.calls, 1);
        EXPECT_EQ(c.response.succeed, cs.succeed);
        if (cs.succeed)
            EXPECT_EQ(body(c.response), "final");
        else
            EXPECT_NE(body(c.response), "final");
    }
}

TEST_F(HttpClientTest, HeaderWithLineBreakIsRefused) {
    LoopbackHttpServer server([](const SeenHttpRequest&) { return HttpReply{200, "ok", {}}; });
    HttpRequest req;
    req.url = server.url("/h");
    // The line break would end X-A and start a second header. The whole request is refused, not
    // just the header, so the server sees nothing.
    req.headers = {"X-A: 1\r\nX-Injected: 2"};
    Completion c = roundTrip(req);
    ASSERT_EQ(c.calls, 1);
    EXPECT_FALSE(c.response.succeed);
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(HttpClientTest, ShutdownCancelsTransfersInFlightAndClientRestarts) {
    LoopbackHttpServer server([](const SeenHttpRequest&) { return HttpReply{200, "ok", {}}; });
    server.setReplyDelay(std::chrono::seconds(20));
    HttpRequest slow;
    slow.url = server.url("/slow");
    slow.tag = "slow";
    Completion cancelled;
    sendRecorded(slow, cancelled);
    while (server.requestCount() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The loop above has seen the request arrive, so this interrupts a transfer that is waiting
    // for its answer, not one still queued.
    client()->shutdown();
    // A cancelled request still posts its completion, which runs here.
    engine::runPostedTasks();
    ASSERT_EQ(cancelled.calls, 1);
    EXPECT_FALSE(cancelled.response.succeed);
    EXPECT_EQ(cancelled.response.errorBuffer, "cancelled");
    EXPECT_EQ(cancelled.response.tag, "slow");

    // Left at 20 seconds, the delay would run into the 10 second total timeout.
    server.setReplyDelay(std::chrono::milliseconds(0));
    HttpRequest again;
    again.url = server.url("/again");
    // Sending after shutdown has to start the client again without a separate call.
    Completion c = roundTrip(again);
    ASSERT_EQ(c.calls, 1);
    EXPECT_TRUE(c.response.succeed);
}

TEST_F(HttpClientTest, NonPositiveTimeoutKeepsTheCurrentValue) {
    client()->setTimeouts(7, 9);
    // Zero and negative values are each ignored, so 7 and 9 remain.
    client()->setTimeouts(0, -1);
    EXPECT_EQ(client()->connectTimeoutSeconds(), 7);
    EXPECT_EQ(client()->totalTimeoutSeconds(), 9);
}

}  // namespace
