// The race service over real loopback connections: who is paired, what each
// side is told, and what is relayed, answered or ended.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "tools/raceserver/RaceServer.h"

namespace {

// One connection speaking the service's lines.
class Client {
public:
    explicit Client(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(uint16_t(port));
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~Client() { close(); }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    bool connected() const { return connected_; }
    void say(const std::string& lines) { (void)!::send(fd_, lines.data(), lines.size(), MSG_NOSIGNAL); }
    // The lines that arrive until `ms` pass without one (the first may take
    // up to `firstMs`).
    std::vector<std::string> hear(int ms = 150, int firstMs = 2000) {
        std::vector<std::string> lines;
        int wait = firstMs;
        for (;;) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, wait) <= 0) break;
            char buf[4096];
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) break;
            pending_.append(buf, size_t(n));
            size_t nl;
            while ((nl = pending_.find('\n')) != std::string::npos) {
                lines.push_back(pending_.substr(0, nl));
                pending_.erase(0, nl + 1);
            }
            wait = ms;
        }
        return lines;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
    std::string pending_;
};

using Lines = std::vector<std::string>;

class RaceServerTest : public ::testing::Test {
protected:
    void start(raceserver::RaceServer::Options options = {}) {
        server_ = std::make_unique<raceserver::RaceServer>(options);
        server_->setObserver([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(mutex_);
            events_.push_back(line);
        });
        ASSERT_TRUE(server_->start(0));
    }
    // Two players in a quick race: Ann (level 60, dark) waits first, Bob joins.
    void quickPair(Client& ann, Client& bob) {
        ann.say("hello Ann\ninfo 60 5 2 kr\n111\n6\n");
        ASSERT_TRUE(ann.hear(100, 100).empty());  // waits alone
        bob.say("hello Bob\ninfo 70 1 9 de\n110\n6\n");
    }
    std::mutex mutex_;
    std::vector<std::string> events_;
    std::unique_ptr<raceserver::RaceServer> server_;  // last: its thread reports into the above
};

TEST_F(RaceServerTest, QuickStartPairsTwoWaitingPlayersAndAnnouncesEachToTheOther) {
    start();
    Client ann(server_->port()), bob(server_->port());
    quickPair(ann, bob);
    // The first player's level, a dark race because one asked for it, opposite gates.
    EXPECT_EQ(ann.hear(), (Lines{"111", "20", "29 Bob", "73 de", "27 1", "28 9", "98", "9 60"}));
    EXPECT_EQ(bob.hear(), (Lines{"111", "19", "29 Ann", "73 kr", "27 5", "28 2", "98", "9 60"}));
}

TEST_F(RaceServerTest, DuringTheRacePositionsAreRelayedAndPingsAnswered) {
    start();
    Client ann(server_->port()), bob(server_->port());
    quickPair(ann, bob);
    ann.hear();
    bob.hear();
    ann.say("11 3 4 2\n78\n11 3 5 1\n");
    EXPECT_EQ(bob.hear(), (Lines{"12 3 4 2", "12 3 5 1"}));
    EXPECT_EQ(ann.hear(), (Lines{"78"}));
    // Malformed positions go nowhere.
    ann.say("11 3 x 2\n11 3\n");
    EXPECT_TRUE(bob.hear(100, 100).empty());
}

TEST_F(RaceServerTest, EachWayARaceEnds) {
    struct Case {
        const char* annSays;
        Lines annHears, bobHears;
    };
    const Case cases[] = {
        {"15\n", {"24"}, {"14"}},  // Ann got there first
        {"23\n", {"14"}, {"24"}},  // Ann gave up
        {"10\n", {}, {"13"}},      // Ann left the room
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.annSays);
        start();
        Client ann(server_->port()), bob(server_->port());
        quickPair(ann, bob);
        ann.hear();
        bob.hear();
        ann.say(c.annSays);
        EXPECT_EQ(bob.hear(), c.bobHears);
        EXPECT_EQ(ann.hear(100, 100), c.annHears);
        // After the end nothing more is relayed, and a second finish counts nothing.
        ann.say("11 1 1 1\n15\n");
        EXPECT_TRUE(bob.hear(100, 100).empty());
        server_.reset();
    }
}

TEST_F(RaceServerTest, ADroppedConnectionTellsTheOtherTheOpponentLeft) {
    start();
    Client ann(server_->port()), bob(server_->port());
    quickPair(ann, bob);
    ann.hear();
    bob.hear();
    ann.close();
    EXPECT_EQ(bob.hear(), (Lines{"13"}));
}

TEST_F(RaceServerTest, RematchStartsTheNextRaceWhenBothAsk) {
    start();
    Client ann(server_->port()), bob(server_->port());
    quickPair(ann, bob);
    ann.hear();
    bob.hear();
    ann.say("15\n");
    ann.hear();
    bob.hear();
    bob.say("info 88 1 10 de\n22\n");
    EXPECT_TRUE(ann.hear(100, 100).empty());
    ann.say("info 90 6 2 kr\n22\n");
    // The first to ask proposes the level; the counts are the new ones.
    EXPECT_EQ(bob.hear(), (Lines{"111", "20", "29 Ann", "73 kr", "27 6", "28 2", "98", "9 88"}));
    EXPECT_EQ(ann.hear(), (Lines{"111", "19", "29 Bob", "73 de", "27 1", "28 10", "98", "9 88"}));
}

TEST_F(RaceServerTest, InvitationsPairByName) {
    start();
    Client ann(server_->port()), bob(server_->port()), cid(server_->port());
    bob.say("hello Bob\n");
    cid.say("hello Cid\n");
    ASSERT_TRUE(bob.hear(100, 100).empty());  // the names are known before Ann invites
    ann.say("hello Ann\ninfo 120 0 0 kr\n110\n7 Bob\n");
    EXPECT_EQ(bob.hear(), (Lines{"75 Ann"}));
    EXPECT_EQ(ann.hear(), (Lines{"98"}));
    EXPECT_TRUE(cid.hear(100, 100).empty());
    // Cid has no invitation: showing them gives nothing, accepting pairs nobody.
    cid.say("8\n76\n");
    EXPECT_EQ(cid.hear(), (Lines{"98", "98"}));
    // Bob looks at his invitations again and accepts.
    bob.say("8\ninfo 77 0 0 de\n110\n76\n");
    EXPECT_EQ(bob.hear(), (Lines{"75 Ann", "19", "29 Ann", "73 kr", "27 0", "28 0", "98", "9 120"}));
    EXPECT_EQ(ann.hear(), (Lines{"20", "29 Bob", "73 de", "27 0", "28 0", "98", "9 120"}));
}

TEST_F(RaceServerTest, FixedLevelAndOddNamesAndCountries) {
    raceserver::RaceServer::Options options;
    options.level = 7;
    start(options);
    Client ann(server_->port()), bob(server_->port());
    ann.say("hello A\tnn\x01\ninfo 60 -4 2 kr\n6\n");
    ann.hear(100, 100);
    bob.say("hello " + std::string(60, 'b') + "\ninfo 70 1 1 de\n6\n");
    EXPECT_EQ(ann.hear(), (Lines{"20", "29 " + std::string(40, 'b'), "73 de", "27 1", "28 1", "98", "9 7"}));
    const Lines b = bob.hear();
    ASSERT_GE(b.size(), 5u);
    EXPECT_EQ(b[1], "29 Ann");
    EXPECT_EQ(b[3], "27 0");  // a negative count is not taken
}

TEST_F(RaceServerTest, ARobotJoinsALonelyPlayerAndWalksTheRouteToItsGoal) {
    raceserver::RaceServer::Options options;
    options.botSpeed = 200;
    options.botDelay = 0.1;
    options.botStartDelay = 0;
    options.level = 2;
    options.assetsDir = std::getenv("GAME_ASSETS_DIR") ? std::getenv("GAME_ASSETS_DIR") : "assets";
    start(options);
    Client ann(server_->port());
    ann.say("hello Ann\ninfo 60 0 0 kr\n6\n");
    const Lines heard = ann.hear(400);
    ASSERT_GE(heard.size(), 8u);
    EXPECT_EQ(heard[1], "29 ROBOT");
    EXPECT_EQ(heard[6], "9 2");
    // Then its steps, cell by cell (each next to the one before), and its finish.
    ASSERT_GT(heard.size(), 10u);
    EXPECT_EQ(heard.back(), "14");
    int lastX = -1, lastY = -1;
    for (size_t i = 7; i + 1 < heard.size(); ++i) {
        int x, y, d;
        ASSERT_EQ(std::sscanf(heard[i].c_str(), "12 %d %d %d", &x, &y, &d), 3) << heard[i];
        EXPECT_GE(d, 1);
        EXPECT_LE(d, 4);
        if (lastX >= 0) {
            EXPECT_EQ(std::abs(x - lastX) + std::abs(y - lastY), 1) << heard[i];
        }
        lastX = x;
        lastY = y;
    }
}

}  // namespace
