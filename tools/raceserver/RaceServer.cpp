// Sections, in order: seconds, utf8Char, clean, parseInt, countOne, Player, RaceServer,
//  ~RaceServer, start, stop, run.

#include "tools/raceserver/RaceServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "engine/platform/FileUtils.h"
#include "maze/MazeModel.h"
#include "maze/RouteWalk.h"
#include "tools/common/LoopbackListener.h"

namespace raceserver {

using Clock = std::chrono::steady_clock;

namespace {

constexpr size_t kMaxLine = 512;
constexpr size_t kMaxName = 40;
constexpr size_t kMaxCountry = 8;
constexpr int kDefaultLevel = 51;
constexpr int kBacklog = 128;
constexpr int kAcceptBackoffMs = 100;

Clock::duration seconds(double s) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
}

// Length of the well-formed UTF-8 character at `s[i]`, 0 when the bytes there
// are not one (stray continuation, overlong form, surrogate, past U+10FFFF, cut
// short); its code point in `cp`.
size_t utf8Char(const std::string& s, size_t i, uint32_t& cp) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    size_t n;
    uint32_t min;
    if (b < 0x80) {
        cp = b;
        return 1;
    } else if ((b & 0xe0) == 0xc0) {
        n = 2, cp = b & 0x1f, min = 0x80;
    } else if ((b & 0xf0) == 0xe0) {
        n = 3, cp = b & 0x0f, min = 0x800;
    } else if ((b & 0xf8) == 0xf0) {
        n = 4, cp = b & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        const unsigned char c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xc0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3f);
    }
    if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
    return n;
}

// Names and countries go into lines: UTF-8 without control characters (C0,
// DEL, C1) or malformed bytes, cut to at most `limit` bytes at a character
// boundary.
std::string clean(const std::string& text, size_t limit) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = 0;
        const size_t n = utf8Char(text, i, cp);
        if (n == 0) {
            ++i;
            continue;
        }
        const bool control = cp < 0x20 || (cp >= 0x7f && cp < 0xa0);
        if (!control) {
            if (out.size() + n > limit) break;
            out.append(text, i, n);
        }
        i += n;
    }
    return out;
}

bool parseInt(const std::string& s, int& out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (errno != 0 || !end || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

void countOne(int& count) {
    if (count < INT_MAX) ++count;
}

}  // namespace

struct Player {
    int fd = -1;  // -1: the robot
    bool bot = false;
    bool closed = false;
    bool greeted = false;  // said hello
    std::string name = "OTHER";
    std::string country = "none";
    int level = 0;
    int wins = 0;
    int losses = 0;
    bool dark = false;

    enum class Wait { None, Quick, Invite };
    Wait waiting = Wait::None;
    Clock::time_point waitingSince;
    std::string inviteTarget;    // whom this player invited
    std::string pendingInviter;  // who invited this player last

    Player* opponent = nullptr;
    bool racing = false;
    bool rematch = false;

    // Where this player's run ends in the current race, when the service has the maze.
    bool goalKnown = false;
    int goalColumn = 0;
    int goalRow = 0;
    bool reachedGoal = false;

    // Liveness: when the connection was opened and last heard, whether the
    // service has asked it for a sign of life, and how many of the
    // opponent's pings it still has to answer.
    Clock::time_point openedAt;
    Clock::time_point lastHeard;
    bool pinged = false;
    int relayedPings = 0;
    bool overflowed = false;  // its output passed the bound: it is dropped

    std::string in;
    std::string out;

    // The robot's walk.
    std::vector<maze::RouteStep> walk;
    size_t step = 0;
    Clock::time_point nextStep;
};

struct RaceServer::State {
    Options options;
    Observer observer;
    std::vector<std::unique_ptr<Player>> players;
    int robotWins = 0;
    int robotLosses = 0;

    void note(const std::string& line) const {
        if (observer) observer(line);
    }

    void send(Player* p, const std::string& line) {
        if (!p || p->bot || p->closed || p->overflowed) return;
        if (p->out.size() + line.size() + 1 > options.maxOutput) {
            p->overflowed = true;  // dropped after this round of handling
            p->out.clear();
            return;
        }
        p->out += line;
        p->out += '\n';
    }

    bool present(const Player* q) const { return !q->bot && !q->closed && !q->overflowed && q->greeted; }

    Player* findWaiting(Player::Wait kind, const Player* except) {
        for (auto& q : players)
            if (q.get() != except && present(q.get()) && q->waiting == kind && !q->opponent) return q.get();
        return nullptr;
    }
    Player* findByName(const std::string& name, const Player* except) {
        for (auto& q : players)
            if (q.get() != except && present(q.get()) && q->name == name) return q.get();
        return nullptr;
    }
    // The player named `inviter` (any, when empty: the one who invited last)
    // whose invitation to `p` still waits.
    Player* findInviterOf(const Player* p, const std::string& inviter = std::string()) {
        Player* found = nullptr;
        for (auto& q : players) {
            Player* c = q.get();
            if (c == p || !present(c) || c->waiting != Player::Wait::Invite || c->opponent ||
                c->inviteTarget != p->name)
                continue;
            if (!inviter.empty() && c->name != inviter) continue;
            if (!found || c->waitingSince >= found->waitingSince) found = c;
        }
        return found;
    }

    void invite(Player* invitee, const Player* inviter) {
        invitee->pendingInviter = inviter->name;
        send(invitee, "75 " + inviter->name);
    }

    void announce(Player* p, const Player* other, int level, bool dark, bool fromFinish) {
        if (dark) send(p, "111");
        send(p, fromFinish ? "19" : "20");
        send(p, "29 " + other->name);
        send(p, "73 " + other->country);
        send(p, "27 " + std::to_string(other->wins));
        send(p, "28 " + std::to_string(other->losses));
        send(p, "98");
        send(p, "9 " + std::to_string(level));
    }

    // The route of `level` from the start gate (or from the finish gate),
    // empty when the service has no maze for it. The level file is read
    // straight from the content folder (the service changes no search paths
    // of the process it runs in).
    std::vector<maze::RouteStep> route(int level, bool fromFinish) const {
        MazeModel model;
        model.setLevel(level);
        model.initMaze();
        std::string dir = options.assetsDir;
        if (!dir.empty() && dir.back() != '/') dir += '/';
        std::vector<uint8_t> bytes;
        if (!engine::readWholeFile(dir + MazeModel::levelResourceName(level), bytes) || bytes.empty())
            return {};
        model.loadMapBytes(bytes.data(), bytes.size());
        model.searchRoot();
        return maze::routeWalk(model, fromFinish);
    }

    // Starts a race: `a` (the one who waited or asked first) proposes the level
    // and starts at the start gate, `b` at the finish gate.
    void pair(Player* a, Player* b) {
        int level = options.level;
        if (level < 1 || level > 1000) level = a->level >= 1 && a->level <= 1000 ? a->level : kDefaultLevel;
        const bool dark = options.dark || a->dark || b->dark;
        for (Player* p : {a, b}) {
            p->waiting = Player::Wait::None;
            p->racing = true;
            p->rematch = false;
            p->reachedGoal = false;
            p->relayedPings = 0;
            const bool fromFinish = p == b;
            std::vector<maze::RouteStep> walk = route(level, fromFinish);
            p->goalKnown = !walk.empty();
            if (p->goalKnown) {
                p->goalColumn = walk.back().column;
                p->goalRow = walk.back().row;
            }
            if (p->bot) startRobotWalk(p, level, std::move(walk));
        }
        a->opponent = b;
        b->opponent = a;
        announce(a, b, level, dark, false);
        announce(b, a, level, dark, true);
        note("race " + a->name + " vs " + b->name + " level " + std::to_string(level) +
             (dark ? " dark" : ""));
    }

    void startRobotWalk(Player* robot, int level, std::vector<maze::RouteStep> walk) {
        robot->walk = std::move(walk);
        if (robot->walk.empty()) note("robot: no maze for level " + std::to_string(level) + ", it stands");
        robot->step = 1;  // the walk's first cell is the gate it stands on
        robot->nextStep = Clock::now() + seconds(options.botStartDelay);
    }

    Player* newRobot() {
        auto robot = std::make_unique<Player>();
        robot->bot = true;
        robot->greeted = true;
        robot->name = "ROBOT";
        robot->country = "none";
        robot->wins = robotWins;
        robot->losses = robotLosses;
        Player* raw = robot.get();
        players.push_back(std::move(robot));
        return raw;
    }

    // The race ends with `winner` first at its goal (or the other giving up).
    void endRace(Player* winner, Player* loser) {
        winner->racing = loser->racing = false;
        send(loser, "14");
        send(winner, "24");
        countOne(winner->wins);
        countOne(loser->losses);
        if (winner->bot) countOne(robotWins);
        if (loser->bot) countOne(robotLosses);
        note("won " + winner->name + " lost " + loser->name);
    }

    // `p` leaves its room: the other is told the opponent left.
    void leaveRoom(Player* p) {
        Player* other = p->opponent;
        if (!other) return;
        p->opponent = nullptr;
        p->racing = false;
        other->opponent = nullptr;
        other->racing = false;
        send(other, "13");
        note(p->name + " left the room");
        if (other->bot) other->closed = true;
    }

    // A refused connection hears why and is closed.
    void refuse(Player* p, const char* reason) {
        const std::string line = std::string("refused ") + reason + "\n";
        (void)!::send(p->fd, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        p->out.clear();
        p->closed = true;
    }

    void hello(Player* p, const std::string& rest) {
        if (p->greeted) return;  // one name for the life of a connection
        std::string name = clean(rest, kMaxName);
        if (name.empty()) name = "OTHER";
        if (findByName(name, p)) {
            note("refused a second " + name);
            refuse(p, "name");
            return;
        }
        p->name = name;
        p->greeted = true;
        note("hello " + p->name);
        // An invitation sent before this player arrived is delivered now.
        if (Player* inviter = findInviterOf(p)) invite(p, inviter);
    }

    void handle(Player* p, const std::string& line) {
        p->lastHeard = Clock::now();
        p->pinged = false;
        std::istringstream words(line);
        std::string head;
        if (!(words >> head)) return;
        std::string rest;
        std::getline(words, rest);
        const size_t start = rest.find_first_not_of(' ');
        rest = start == std::string::npos ? std::string() : rest.substr(start);

        if (head == "hello") {
            hello(p, rest);
            return;
        }
        if (!p->greeted) return;  // nothing counts before the player said who it is
        if (head == "pong") {
            // The answer to the opponent's ping goes back to it; one to the
            // service's own ping has done its work already.
            if (p->relayedPings > 0) {
                --p->relayedPings;
                if (p->racing && p->opponent) send(p->opponent, "78");
            }
            return;
        }
        if (head == "info") {
            std::istringstream in(rest);
            std::string level, wins, losses, country;
            in >> level >> wins >> losses >> country;
            int v = 0;
            if (parseInt(level, v)) p->level = v;
            if (parseInt(wins, v) && v >= 0) p->wins = v;
            if (parseInt(losses, v) && v >= 0) p->losses = v;
            if (!country.empty()) p->country = clean(country, kMaxCountry);
            return;
        }
        int code = 0;
        if (!parseInt(head, code)) return;
        switch (code) {
            case 110:
                p->dark = false;
                break;
            case 111:
                p->dark = true;
                break;
            case 6: {
                leaveRoom(p);
                p->waiting = Player::Wait::Quick;
                p->waitingSince = Clock::now();
                note(p->name + " waits for a quick race");
                if (Player* other = findWaiting(Player::Wait::Quick, p)) pair(other, p);
                break;
            }
            case 7: {
                leaveRoom(p);
                p->waiting = Player::Wait::Invite;
                p->waitingSince = Clock::now();
                p->inviteTarget = clean(rest, kMaxName);
                if (Player* friendPlayer = findByName(p->inviteTarget, p)) {
                    note(p->name + " invites " + p->inviteTarget);
                    invite(friendPlayer, p);
                } else {
                    note(p->name + " invites " + p->inviteTarget + ", who is not here yet");
                }
                // The invitation is out (or waits for the friend to arrive or
                // look): the inviter's buttons may be used again.
                send(p, "98");
                break;
            }
            case 8:
                if (Player* inviter = findInviterOf(p)) {
                    invite(p, inviter);
                } else {
                    send(p, "98");
                }
                break;
            case 76: {
                // The invitation accepted is the one named, or the one
                // announced last.
                const std::string wanted = rest.empty() ? p->pendingInviter : clean(rest, kMaxName);
                Player* inviter = wanted.empty() ? nullptr : findInviterOf(p, wanted);
                if (inviter) {
                    leaveRoom(p);
                    pair(inviter, p);
                } else {
                    note(p->name + " accepted an invitation that is gone");
                    send(p, "98");
                }
                break;
            }
            case 11: {
                std::istringstream in(rest);
                std::string x, y, d;
                in >> x >> y >> d;
                int xi, yi, di;
                if (p->racing && p->opponent && parseInt(x, xi) && parseInt(y, yi) && parseInt(d, di)) {
                    if (p->goalKnown && xi == p->goalColumn && yi == p->goalRow) p->reachedGoal = true;
                    send(p->opponent,
                         "12 " + std::to_string(xi) + " " + std::to_string(yi) + " " + std::to_string(di));
                }
                break;
            }
            case 78:
                // A ping proves the opponent alive: it is relayed, and its
                // answer comes back from there. The robot answers at once.
                if (!p->racing || !p->opponent) break;
                if (p->opponent->bot) {
                    send(p, "78");
                } else if (p->opponent->relayedPings < 4) {
                    ++p->opponent->relayedPings;
                    send(p->opponent, "ping");
                }
                break;
            case 15:
                if (!p->racing || !p->opponent) break;
                if (p->goalKnown && !p->reachedGoal) {
                    note(p->name + " claimed a finish away from its goal, not counted");
                    break;
                }
                endRace(p, p->opponent);
                break;
            case 23:
                if (p->racing && p->opponent) endRace(p->opponent, p);
                break;
            case 10:
                leaveRoom(p);
                break;
            case 22: {
                Player* other = p->opponent;
                if (!other || p->racing) break;
                p->rematch = true;
                if (other->bot) other->rematch = true;
                note(p->name + " asks for a rematch");
                if (other->rematch) pair(other->bot ? p : other, other->bot ? other : p);
                break;
            }
            default:
                break;
        }
    }

    void disconnected(Player* p, const char* why = nullptr) {
        note("bye " + p->name + (why ? std::string(" (") + why + ")" : std::string()));
        leaveRoom(p);
        p->closed = true;
    }

    // Hello and liveness time-outs; the robots join lonely players and walk.
    // Returns the poll time-out in ms.
    int tick() {
        const Clock::time_point now = Clock::now();
        Clock::duration wait = Clock::duration::max();
        const auto until = [&](Clock::time_point t) {
            wait = std::min(wait, t > now ? t - now : Clock::duration::zero());
        };
        for (size_t i = 0; i < players.size(); ++i) {
            Player* p = players[i].get();
            if (p->bot || p->closed || p->overflowed) continue;
            if (!p->greeted) {
                const Clock::time_point deadline = p->openedAt + seconds(options.helloTimeout);
                if (now >= deadline) {
                    disconnected(p, "no hello");
                    continue;
                }
                until(deadline);
            }
            if (!p->pinged) {
                const Clock::time_point pingAt = p->lastHeard + seconds(options.idleTimeout);
                if (now >= pingAt) {
                    p->pinged = true;
                    p->lastHeard = now;
                    send(p, "ping");
                    until(now + seconds(options.answerTimeout));
                } else {
                    until(pingAt);
                }
            } else {
                const Clock::time_point deadline = p->lastHeard + seconds(options.answerTimeout);
                if (now >= deadline) {
                    disconnected(p, "silent");
                    continue;
                }
                until(deadline);
            }
        }
        if (options.botSpeed > 0) {
            const auto delay = seconds(options.botDelay);
            for (size_t i = 0; i < players.size(); ++i) {
                Player* p = players[i].get();
                if (!present(p) || p->waiting != Player::Wait::Quick || p->opponent) continue;
                if (now - p->waitingSince >= delay) {
                    pair(p, newRobot());
                } else {
                    until(p->waitingSince + delay);
                }
            }
            const auto stepTime = seconds(1.0 / options.botSpeed);
            for (size_t i = 0; i < players.size(); ++i) {
                Player* robot = players[i].get();
                if (!robot->bot || !robot->racing || !robot->opponent) continue;
                while (robot->racing && robot->step < robot->walk.size() && now >= robot->nextStep) {
                    const maze::RouteStep& s = robot->walk[robot->step++];
                    send(robot->opponent, "12 " + std::to_string(s.column) + " " + std::to_string(s.row) +
                                              " " + std::to_string(s.direction));
                    robot->nextStep += stepTime;
                    if (robot->step == robot->walk.size()) endRace(robot, robot->opponent);
                }
                if (robot->racing && robot->step < robot->walk.size()) until(robot->nextStep);
            }
        }
        if (wait == Clock::duration::max()) return -1;
        return int(std::chrono::duration_cast<std::chrono::milliseconds>(wait).count()) + 1;
    }

    size_t openConnections() const {
        size_t n = 0;
        for (auto& q : players)
            if (!q->bot && !q->closed) ++n;
        return n;
    }
};

RaceServer::RaceServer(Options options) : options_(std::move(options)) {}

RaceServer::~RaceServer() {
    stop();
}

bool RaceServer::start(int port) {
    if (listenFd_ >= 0) return false;
    // As many connections as the descriptor limit allows (raised to its hard
    // ceiling), less a reserve for the process's own; the rest are refused.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0) {
        if (files.rlim_cur < files.rlim_max) {
            files.rlim_cur = files.rlim_max;
            if (::setrlimit(RLIMIT_NOFILE, &files) != 0) ::getrlimit(RLIMIT_NOFILE, &files);
        }
        constexpr rlim_t kReserve = 32;
        const rlim_t room = files.rlim_cur > 2 * kReserve ? files.rlim_cur - kReserve : kReserve;
        if (room < rlim_t(std::max(0, options_.maxClients))) options_.maxClients = int(room);
    }
    if (::pipe2(wakeFds_, O_CLOEXEC) != 0) return false;
    listenFd_ = tools::listenOnLoopback(port, kBacklog, true, port_);
    spareFd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (listenFd_ < 0) {
        stop();
        return false;
    }
    thread_ = std::thread(&RaceServer::run, this);
    return true;
}

void RaceServer::stop() {
    if (wakeFds_[1] >= 0) {
        const char c = 'x';
        (void)!::write(wakeFds_[1], &c, 1);
    }
    if (thread_.joinable()) thread_.join();
    for (int* fd : {&listenFd_, &spareFd_, &wakeFds_[0], &wakeFds_[1]}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

void RaceServer::run() {
    State state;
    state.options = options_;
    state.observer = observer_;
    Clock::time_point acceptPausedUntil;
    for (;;) {
        int timeout = state.tick();
        const Clock::time_point now = Clock::now();
        // After an accept error other than the descriptor limit the listener
        // rests a moment instead of waking the loop at once again.
        const bool listening = now >= acceptPausedUntil;
        if (!listening) {
            const int rest =
                int(std::chrono::duration_cast<std::chrono::milliseconds>(acceptPausedUntil - now).count()) +
                1;
            timeout = timeout < 0 ? rest : std::min(timeout, rest);
        }
        std::vector<pollfd> fds;
        std::vector<Player*> owners;
        fds.push_back({wakeFds_[0], POLLIN, 0});
        fds.push_back({listening ? listenFd_ : -1, POLLIN, 0});
        for (auto& p : state.players) {
            if (p->bot || p->closed) continue;
            fds.push_back({p->fd, short(POLLIN | (p->out.empty() ? 0 : POLLOUT)), 0});
            owners.push_back(p.get());
        }
        if (::poll(fds.data(), fds.size(), timeout) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[0].revents) break;
        if (fds[1].revents & POLLIN) {
            size_t open = state.openConnections();
            for (;;) {
                int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                bool atLimit = false;
                if (client < 0 && (errno == EMFILE || errno == ENFILE) && spareFd_ >= 0) {
                    // Out of descriptors: the spare one makes room to accept
                    // the connection, refuse it and close it, so that it is
                    // not left waiting (and the listener readable) for ever.
                    ::close(spareFd_);
                    client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                    spareFd_ = -1;
                    atLimit = true;
                }
                if (client < 0) {
                    if (errno == EINTR) continue;
                    if (errno != EAGAIN && errno != EWOULDBLOCK) {
                        state.note("accept failed: " + std::to_string(errno));
                        acceptPausedUntil = Clock::now() + std::chrono::milliseconds(kAcceptBackoffMs);
                    }
                    if (spareFd_ < 0) spareFd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
                    break;
                }
                if (atLimit || open >= size_t(std::max(0, state.options.maxClients))) {
                    static const char kFull[] = "refused full\n";
                    (void)!::send(client, kFull, sizeof kFull - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                    ::close(client);
                    state.note("refused a connection: full");
                    if (atLimit) spareFd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
                    continue;
                }
                auto p = std::make_unique<Player>();
                p->fd = client;
                p->openedAt = p->lastHeard = Clock::now();
                state.players.push_back(std::move(p));
                ++open;
            }
        }
        for (size_t i = 0; i < owners.size(); ++i) {
            Player* p = owners[i];
            const short ev = fds[i + 2].revents;
            if (p->closed || p->overflowed) continue;
            if (ev & (POLLIN | POLLHUP | POLLERR)) {
                char buf[4096];
                const ssize_t n = ::recv(p->fd, buf, sizeof buf, 0);
                if (n <= 0 && !(n < 0 && (errno == EAGAIN || errno == EINTR))) {
                    state.disconnected(p);
                    continue;
                }
                if (n > 0) p->in.append(buf, size_t(n));
                size_t from = 0, nl;
                while (!p->closed && !p->overflowed && (nl = p->in.find('\n', from)) != std::string::npos) {
                    std::string line = p->in.substr(from, nl - from);
                    from = nl + 1;
                    if (!line.empty() && line.back() == '\r') line.pop_back();
                    state.handle(p, line);
                }
                p->in.erase(0, from);
                if (!p->closed && p->in.size() > kMaxLine) state.disconnected(p, "no line end");
            }
        }
        // Connections whose output passed the bound go as dropped ones do.
        for (size_t i = 0; i < state.players.size(); ++i) {
            Player* p = state.players[i].get();
            if (p->overflowed && !p->closed) state.disconnected(p, "output over the bound");
        }
        // Write what is pending (also to players the handlers just wrote to).
        for (auto& p : state.players) {
            if (p->bot || p->closed || p->out.empty()) continue;
            const ssize_t n = ::send(p->fd, p->out.data(), p->out.size(), MSG_NOSIGNAL);
            if (n > 0) {
                p->out.erase(0, size_t(n));
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                state.disconnected(p.get());
            }
        }
        // Drop closed connections and robots nobody races.
        for (auto& p : state.players)
            if (p->bot && !p->opponent) p->closed = true;
        for (auto it = state.players.begin(); it != state.players.end();) {
            if ((*it)->closed) {
                for (auto& q : state.players)
                    if (q->opponent == it->get()) q->opponent = nullptr;
                if ((*it)->fd >= 0) ::close((*it)->fd);
                it = state.players.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& p : state.players)
        if (p->fd >= 0) ::close(p->fd);
}

}  // namespace raceserver
