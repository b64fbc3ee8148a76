#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace raceserver {

// The desktop stand-in for the phone host's online game service: a loopback
// TCP service at which desktop runners meet for two-player races.
//
// A connection speaks lines of text. The runner's host sends "hello NAME"
// first, "info LEVEL WINS LOSSES COUNTRY" before each race request, and then
// the bridge codes the game sends that concern a race, as "CODE [ARGS]":
// 110/111 (normal or dark maze), 6 (quick start), 7 NAME (invite), 8 (show
// invitations), 76 [NAME] (accept the invitation of NAME, or of the inviter
// announced last), 11 X Y D (own position), 78 (ping), 15 (reached the goal),
// 10 (left the room), 22 (rematch), 23 (gave up). The service answers with the
// codes the host hands to the game, in the same form (strings as the rest of
// the line): 75 NAME (an invitation; also when the invitee connects after it
// was sent), 98 (the buttons back on: after an invitation went out, or with
// nothing to show or accept), before a race 111 (dark race), 20 or 19 (start
// gate), 29 NAME, 73 COUNTRY, 27 WINS, 28 LOSSES, 98 (buttons back on) and
// 9 LEVEL; during it 12 X Y D, 78 (the opponent answered a ping), 14 (race
// lost: the opponent finished first), 24 (race won) and 13 (the opponent
// left).
//
// Liveness: "ping" asks the host to answer "pong" from its game thread. The
// service sends it for each 78 the opponent sends (the answer goes back to
// the opponent as 78, so a ping proves the other side alive end to end) and
// to a connection silent for Options::idleTimeout; one that stays silent for
// Options::answerTimeout after that is dropped, as is one that has not said
// hello within Options::helloTimeout. A connection is refused with one line
// "refused REASON" and closed: "refused full" past Options::maxClients or
// the descriptor limit, "refused name" when a connection of that name is
// present. One whose output queue passes Options::maxOutput is dropped, and
// its opponent told it left.
//
// Names are UTF-8 (invalid bytes and control characters removed, cut at a
// character boundary to 40 bytes) and matched exactly. A finish (15) counts
// only once the claimant's positions reached its goal cell (when the
// service has the race maze). Win and loss counts stop at INT_MAX.
//
// Quick start pairs two waiting players, or, with a robot speed set, a player
// who has waited alone for the robot delay with a robot that walks the route
// of the race maze at that many cells per second. The level is the one the
// first player (the inviter) proposed in its info line, or the fixed level.
class RaceServer {
public:
    struct Options {
        double botSpeed = 0;         // cells per second; 0: no robot
        double botDelay = 1.0;       // seconds a player waits alone before the robot joins
        double botStartDelay = 2.0;  // seconds between the race start and the robot's first step
        int level = 0;               // 1-1000 plays this level in every race; 0: the proposer's
        bool dark = false;           // every race on a dark maze (else only when a player asks)
        std::string assetsDir;       // where "leveldata/" is, for the robot's maze and the goals
        int maxClients = 2000;       // open connections at once (at most the descriptor limit allows)
        size_t maxOutput = 1 << 20;  // bytes queued for one connection before it is dropped
        double helloTimeout = 10;    // seconds a new connection has to say hello
        double idleTimeout = 30;     // seconds of silence before the service pings
        double answerTimeout = 30;   // seconds without an answer to that ping before the drop
    };
    using Observer = std::function<void(const std::string& line)>;

    explicit RaceServer(Options options);
    ~RaceServer();
    RaceServer(const RaceServer&) = delete;
    RaceServer& operator=(const RaceServer&) = delete;

    // Listens on 127.0.0.1:port (0 picks one) and serves on a thread of its own.
    bool start(int port);
    void stop();
    int port() const { return port_; }
    // Gets one line for each event (connections, pairings, results); called on
    // the service thread.
    void setObserver(Observer observer) { observer_ = std::move(observer); }

    struct State;

private:
    void run();

    Options options_;
    Observer observer_;
    int listenFd_ = -1;
    int spareFd_ = -1;  // given up to accept and refuse a connection at the descriptor limit
    int wakeFds_[2] = {-1, -1};
    int port_ = 0;
    std::thread thread_;
};

}  // namespace raceserver
