// The race service over real loopback connections: who is paired, what each
// side is told, and what is relayed, answered or ended.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "maze/MazeModel.h"
#include "maze/RouteWalk.h"
#include "tests/support/Descriptors.h"
#include "tools/raceserver/RaceServer.h"

namespace {

// One connection speaking the service's lines.
class Client {
public:
    explicit Client(int port) : Client() { connectTo(port); }
    // A socket not connected yet (connectTo), so that connecting takes no
    // descriptor of this process.
    Client() { fd_ = ::socket(AF_INET, SOCK_STREAM, 0); }
    bool connectTo(int port) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(uint16_t(port));
        connected_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        return connected_;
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
            if (n <= 0) {
                closedByPeer_ = true;
                break;
            }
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

    // True once the service has closed the connection (seen by hear()).
    bool closedByPeer() const { return closedByPeer_; }
    // Waits up to `ms` for the service to close the connection, dropping
    // what it says on the way.
    bool closesWithin(int ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!closedByPeer_ && std::chrono::steady_clock::now() < until) hear(50, 50);
        return closedByPeer_;
    }
    int fd() const { return fd_; }

private:
    int fd_ = -1;
    bool connected_ = false;
    bool closedByPeer_ = false;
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
    // Waits (up to 10 s) until the service has reported `line`.
    bool serviceSays(const std::string& line) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (std::find(events_.begin(), events_.end(), line) != events_.end()) return true;
            }
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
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

TEST_F(RaceServerTest, DuringTheRacePositionsAreRelayedAndPingsAnsweredByTheOpponent) {
    start();
    Client ann(server_->port()), bob(server_->port());
    quickPair(ann, bob);
    ann.hear();
    bob.hear();
    ann.say("11 3 4 2\n78\n11 3 5 1\n");
    // The ping goes on to the opponent's host; the service does not answer it.
    EXPECT_EQ(bob.hear(), (Lines{"12 3 4 2", "ping", "12 3 5 1"}));
    EXPECT_TRUE(ann.hear(200, 200).empty());
    // The opponent's answer comes back as the answer to the ping, once.
    bob.say("pong\n");
    EXPECT_EQ(ann.hear(), (Lines{"78"}));
    bob.say("pong\n");
    EXPECT_TRUE(ann.hear(150, 150).empty());
    // Malformed positions go nowhere.
    ann.say("11 3 x 2\n11 3\n");
    EXPECT_TRUE(bob.hear(100, 100).empty());
}

TEST_F(RaceServerTest, AnOpponentThatStopsAnsweringLeavesThePingUnansweredAndIsDroppedAtTheLivenessLimit) {
    raceserver::RaceServer::Options options;
    options.idleTimeout = 0.4;
    options.answerTimeout = 0.4;
    start(options);
    Client ann(server_->port()), bob(server_->port());
    quickPair(ann, bob);
    ann.hear();
    bob.hear();
    // Ann's host keeps pinging and answering; Bob's hears but never answers.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    Lines annHeard;
    while (std::chrono::steady_clock::now() < until && !bob.closedByPeer()) {
        ann.say("78\n");
        for (const std::string& line : ann.hear(100, 100)) {
            if (line == "ping") ann.say("pong\n");
            annHeard.push_back(line);
        }
        bob.hear(50, 50);
    }
    EXPECT_TRUE(bob.closedByPeer());
    for (const std::string& line : ann.hear()) annHeard.push_back(line);
    EXPECT_EQ(std::count(annHeard.begin(), annHeard.end(), "78"), 0);
    EXPECT_EQ(std::count(annHeard.begin(), annHeard.end(), "13"), 1);
}

TEST_F(RaceServerTest, TheRobotAnswersPingsItself) {
    raceserver::RaceServer::Options options;
    options.botSpeed = 1;
    options.botDelay = 0;
    options.botStartDelay = 100;
    start(options);
    Client ann(server_->port());
    ann.say("hello Ann\ninfo 60 0 0 kr\n6\n");
    ASSERT_EQ(ann.hear().size(), 7u);
    ann.say("78\n");
    EXPECT_EQ(ann.hear(), (Lines{"78"}));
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

// The cell a race on `level` ends on for the player starting at the start gate
// (or at the finish gate), from the level file the service reads too.
maze::RouteStep goalOf(const std::string& assets, int level, bool fromFinish) {
    MazeModel model;
    model.setLevel(level);
    model.initMaze();
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(engine::readWholeFile(assets + "/" + MazeModel::levelResourceName(level), bytes));
    model.loadMapBytes(bytes.data(), bytes.size());
    model.searchRoot();
    const std::vector<maze::RouteStep> walk = maze::routeWalk(model, fromFinish);
    EXPECT_FALSE(walk.empty());
    return walk.empty() ? maze::RouteStep{} : walk.back();
}

std::string assetsDir() {
    return std::getenv("GAME_ASSETS_DIR") ? std::getenv("GAME_ASSETS_DIR") : "assets";
}

TEST_F(RaceServerTest, AFinishCountsOnlyAfterTheClaimantsPositionsReachedItsGoal) {
    raceserver::RaceServer::Options options;
    options.level = 2;
    options.assetsDir = assetsDir();
    start(options);
    Client ann(server_->port()), bob(server_->port());
    quickPair(ann, bob);
    ann.hear();
    bob.hear();
    const maze::RouteStep annGoal = goalOf(options.assetsDir, 2, false);
    const maze::RouteStep bobGoal = goalOf(options.assetsDir, 2, true);
    // Claimed at once, or after standing on the other one's goal: not counted.
    ann.say("15\n11 " + std::to_string(bobGoal.column) + " " + std::to_string(bobGoal.row) + " 1\n15\n");
    EXPECT_EQ(bob.hear(),
              (Lines{"12 " + std::to_string(bobGoal.column) + " " + std::to_string(bobGoal.row) + " 1"}));
    EXPECT_TRUE(ann.hear(100, 100).empty());
    // Once there, the finish wins.
    const std::string there = std::to_string(annGoal.column) + " " + std::to_string(annGoal.row);
    ann.say("11 " + there + " 4\n15\n");
    EXPECT_EQ(bob.hear(), (Lines{"12 " + there + " 4", "14"}));
    EXPECT_EQ(ann.hear(), (Lines{"24"}));
}

TEST_F(RaceServerTest, CountsStopAtTheLargestInteger) {
    start();
    Client ann(server_->port()), bob(server_->port());
    ann.say("hello Ann\ninfo 60 2147483647 0 kr\n6\n");
    ann.hear(100, 100);
    bob.say("hello Bob\ninfo 70 0 2147483647 de\n6\n");
    ann.hear();
    bob.hear();
    ann.say("15\n");  // Ann wins: her wins and Bob's losses are at the top already
    ann.hear();
    bob.hear();
    ann.say("22\n");
    ASSERT_TRUE(ann.hear(100, 100).empty());
    bob.say("22\n");
    EXPECT_EQ(bob.hear(), (Lines{"19", "29 Ann", "73 kr", "27 2147483647", "28 0", "98", "9 60"}));
    EXPECT_EQ(ann.hear(), (Lines{"20", "29 Bob", "73 de", "27 0", "28 2147483647", "98", "9 60"}));
}

TEST_F(RaceServerTest, ASecondConnectionWithANamePresentIsRefused) {
    start();
    Client ann(server_->port()), again(server_->port()), bob(server_->port());
    ann.say("hello Ann\n");
    ASSERT_TRUE(ann.hear(100, 100).empty());
    again.say("hello Ann\n7 Bob\n");
    EXPECT_EQ(again.hear(), (Lines{"refused name"}));
    EXPECT_TRUE(again.closesWithin(1000));
    // The invitation the refused one tried is nowhere; the first Ann still plays.
    bob.say("hello Bob\n8\n");
    EXPECT_EQ(bob.hear(), (Lines{"98"}));
    ann.say("7 Bob\n");
    EXPECT_EQ(bob.hear(), (Lines{"75 Ann"}));
    // Once the first one has gone, the name is free again.
    ann.close();
    ASSERT_TRUE(serviceSays("bye Ann"));
    Client later(server_->port());
    later.say("hello Ann\n");
    EXPECT_TRUE(later.hear(200, 200).empty());
    EXPECT_FALSE(later.closedByPeer());
}

TEST_F(RaceServerTest, AcceptingAnInvitationPairsWithTheInviterWhoseInvitationWasAccepted) {
    struct Case {
        const char* bobSays;
        const char* pairedWith;
    };
    const Case cases[] = {
        {"76 Ann\n", "Ann"},  // the one named, though Cid invited later
        {"76 Cid\n", "Cid"},
        {"76\n", "Cid"},  // no name: the invitation announced last
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bobSays);
        start();
        Client bob(server_->port()), ann(server_->port()), cid(server_->port());
        bob.say("hello Bob\n");
        ASSERT_TRUE(bob.hear(100, 100).empty());
        ann.say("hello Ann\ninfo 120 0 0 kr\n7 Bob\n");
        EXPECT_EQ(bob.hear(), (Lines{"75 Ann"}));
        cid.say("hello Cid\ninfo 130 0 0 jp\n7 Bob\n");
        EXPECT_EQ(bob.hear(), (Lines{"75 Cid"}));
        ann.hear();
        cid.hear();
        bob.say(c.bobSays);
        const Lines heard = bob.hear();
        ASSERT_EQ(heard.size(), 7u);
        EXPECT_EQ(heard[1], std::string("29 ") + c.pairedWith);
        Client& inviter = std::string(c.pairedWith) == "Ann" ? ann : cid;
        Client& other = std::string(c.pairedWith) == "Ann" ? cid : ann;
        EXPECT_EQ(inviter.hear().size(), 7u);
        EXPECT_TRUE(other.hear(100, 100).empty());  // still waits for Bob
        server_.reset();
    }
}

TEST_F(RaceServerTest, AnInvitationToAPlayerNotHereYetIsDeliveredOnArrival) {
    start();
    Client ann(server_->port());
    ann.say("hello Ann\ninfo 120 0 0 kr\n110\n7 Bob\n");
    EXPECT_EQ(ann.hear(), (Lines{"98"}));
    Client bob(server_->port());
    bob.say("hello Bob\n");
    EXPECT_EQ(bob.hear(), (Lines{"75 Ann"}));
    bob.say("110\n76\n");
    EXPECT_EQ(bob.hear(), (Lines{"19", "29 Ann", "73 kr", "27 0", "28 0", "98", "9 120"}));
    EXPECT_EQ(ann.hear(), (Lines{"20", "29 Bob", "73 none", "27 0", "28 0", "98", "9 120"}));
}

TEST_F(RaceServerTest, NamesAreUtf8CutAtACharacterBoundaryAndMatchedExactly) {
    struct Case {
        std::string hello;  // what the inviter calls itself
        std::string heard;  // the name its invitation carries
    };
    const std::string han = "\xed\x95\x9c";  // a three-byte character
    const Case cases[] = {
        {"\xea\xb9\x80\xec\xb2\xa0\xec\x88\x98", "\xea\xb9\x80\xec\xb2\xa0\xec\x88\x98"},  // Korean
        {"\xe3\x81\x95\xe3\x81\x8f\xe3\x82\x89", "\xe3\x81\x95\xe3\x81\x8f\xe3\x82\x89"},  // Japanese
        {std::string(37, 'a') + han, std::string(37, 'a') + han},                          // exactly 40 bytes
        {std::string(38, 'b') + han, std::string(38, 'b')},  // the character would pass 40: cut before it
        {std::string(39, 'c') + han + "d", std::string(39, 'c')},
        {"A\tn\x01n\x7f\xc2\x85!", "Ann!"},  // control characters, C1 included
        {"B\xffo\xc0\xaf"
         "b\xed\xa0\x80\xe2\x82",
         "Bob"},  // stray, overlong, surrogate, cut short
        {"Caf\xc3\xa9 \xf0\x9f\x8f\x81", "Caf\xc3\xa9 \xf0\x9f\x8f\x81"},
    };
    start();
    Client target(server_->port());
    target.say("hello \xeb\xb0\x95\n");
    ASSERT_TRUE(target.hear(100, 100).empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heard);
        Client inviter(server_->port());
        inviter.say("hello " + c.hello + "\n7 \xeb\xb0\x95\n");
        EXPECT_EQ(target.hear(), (Lines{"75 " + c.heard}));
    }
    // An invitation goes to the exact name only.
    Client near(server_->port());
    near.say("hello \xeb\xb0\x95\xeb\xb0\x95\n");
    Client ann(server_->port());
    ann.say("hello Zed\n7 \xeb\xb0\x95\xeb\xb0\x95\n");
    EXPECT_EQ(near.hear(), (Lines{"75 Zed"}));
    EXPECT_TRUE(target.hear(100, 100).empty());
}

TEST_F(RaceServerTest, ConnectionsPastTheCapAreRefusedAndTheRestServed) {
    raceserver::RaceServer::Options options;
    options.maxClients = 3;
    start(options);
    std::vector<std::unique_ptr<Client>> in;
    for (const char* name : {"A", "B", "C"}) {
        in.push_back(std::make_unique<Client>(server_->port()));
        in.back()->say(std::string("hello ") + name + "\n");
        ASSERT_TRUE(in.back()->hear(100, 100).empty());
    }
    Client fourth(server_->port());
    EXPECT_EQ(fourth.hear(), (Lines{"refused full"}));
    EXPECT_TRUE(fourth.closesWithin(1000));
    // Those inside still play; one leaving makes room.
    in[0]->say("7 B\n");
    EXPECT_EQ(in[1]->hear(), (Lines{"75 A"}));
    in[2]->close();
    ASSERT_TRUE(serviceSays("bye C"));
    Client fifth(server_->port());
    fifth.say("hello E\n7 A\n");
    EXPECT_EQ(in[0]->hear(), (Lines{"98", "75 E"}));
    EXPECT_FALSE(fifth.closedByPeer());
}

TEST_F(RaceServerTest, AtTheDescriptorLimitNewConnectionsAreRefusedWithoutSpinning) {
    start();
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    // The lowest free descriptor tells how many are in use; leave room for a few.
    const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(probe, 0);
    ::close(probe);
    rlimit low = saved;
    low.rlim_cur = rlim_t(probe + 12);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    // The clients' sockets are made first; then every free descriptor is
    // taken, whatever else the process has open, so that the server meets the
    // limit when it accepts. Connecting takes no descriptor of this process,
    // so the test thread makes none while at the limit (a socket made right
    // after freeing one descriptor for it was now and then refused with
    // EMFILE under ThreadSanitizer).
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < 3; ++i) clients.push_back(std::make_unique<Client>());
    int err = 0;
    std::vector<int> fillers = testing_support::takeEveryFreeDescriptor(err);
    ASSERT_EQ(err, EMFILE);
    ASSERT_GE(fillers.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        Client& client = *clients[size_t(i)];
        ASSERT_TRUE(client.connectTo(server_->port())) << i;
        client.say("hello P" + std::to_string(i) + "\n");
        EXPECT_EQ(client.hear(100, 2000), (Lines{"refused full"})) << i;
        EXPECT_TRUE(client.closesWithin(1000)) << i;
    }
    // The server sits at the limit: it must sleep, not spin.
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    getrusage(RUSAGE_SELF, &after);
    const auto cpu = [](const rusage& r) {
        return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
               double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
    };
    const double used = cpu(after) - cpu(before);
    clients.clear();
    for (int fd : fillers) ::close(fd);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_LT(used, 0.5);
    // With room again the service serves.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Client bob(server_->port()), ann(server_->port());
    bob.say("hello Bob\n");
    bob.hear(100, 100);
    ann.say("hello Ann\n7 Bob\n");
    EXPECT_EQ(bob.hear(), (Lines{"75 Ann"}));
}

TEST_F(RaceServerTest, AClientThatNeverReadsIsDroppedAtTheOutputBoundAndItsOpponentTold) {
    raceserver::RaceServer::Options options;
    options.maxOutput = 64 * 1024;
    start(options);
    Client ann(server_->port()), bob(server_->port());
    const int small = 4096;
    setsockopt(bob.fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    quickPair(ann, bob);
    ann.hear();
    // Bob reads nothing from here on; Ann sends positions until told he left.
    std::string burst;
    for (int i = 0; i < 2000; ++i) burst += "11 1 1 1\n";
    bool left = false;
    for (int round = 0; round < 2000 && !left; ++round) {
        ann.say(burst);
        for (const std::string& line : ann.hear(1, 1))
            if (line == "13") left = true;
    }
    EXPECT_TRUE(left);
    std::lock_guard<std::mutex> lock(mutex_);
    EXPECT_NE(std::find(events_.begin(), events_.end(), "bye Bob (output over the bound)"), events_.end());
}

TEST_F(RaceServerTest, ClientsThatNeverSayHelloOrStaySilentAreDropped) {
    raceserver::RaceServer::Options options;
    options.helloTimeout = 0.3;
    options.idleTimeout = 0.3;
    options.answerTimeout = 0.3;
    start(options);
    Client mute(server_->port()), quiet(server_->port()), alive(server_->port());
    quiet.say("hello Quiet\n");
    alive.say("hello Alive\n");
    EXPECT_TRUE(mute.closesWithin(3000));
    // The silent one is asked for a sign of life, then dropped; the one that
    // answers stays.
    bool quietPinged = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < until && !quiet.closedByPeer()) {
        for (const std::string& line : alive.hear(50, 50))
            if (line == "ping") alive.say("pong\n");
        for (const std::string& line : quiet.hear(50, 50))
            if (line == "ping") quietPinged = true;
    }
    EXPECT_TRUE(quietPinged);
    EXPECT_TRUE(quiet.closedByPeer());
    EXPECT_FALSE(alive.closedByPeer());
    Client ann(server_->port());
    ann.say("hello Ann\n7 Alive\n");
    Lines heard;
    for (const std::string& line : alive.hear()) heard.push_back(line);
    EXPECT_NE(std::find(heard.begin(), heard.end(), "75 Ann"), heard.end());
}

}  // namespace
