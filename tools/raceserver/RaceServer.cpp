#include "tools/raceserver/RaceServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

// Printable ASCII only, cut to `limit`: names and countries go into lines.
std::string clean(const std::string& text, size_t limit) {
    std::string out;
    for (char ch : text) {
        if (out.size() >= limit) break;
        const unsigned char u = static_cast<unsigned char>(ch);
        if (u >= 0x20 && u < 0x7f) out += ch;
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

}  // namespace

struct Player {
    int fd = -1;  // -1: the robot
    bool bot = false;
    bool closed = false;
    std::string name = "OTHER";
    std::string country = "none";
    int level = 0;
    int wins = 0;
    int losses = 0;
    bool dark = false;

    enum Wait { None, Quick, Invite };
    Wait waiting = None;
    Clock::time_point waitingSince;
    std::string inviteTarget;    // whom this player invited
    std::string pendingInviter;  // who invited this player last

    Player* opponent = nullptr;
    bool racing = false;
    bool rematch = false;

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
        if (!p || p->bot || p->closed) return;
        p->out += line;
        p->out += '\n';
    }

    Player* findWaiting(Player::Wait kind, const Player* except) {
        for (auto& q : players)
            if (q.get() != except && !q->bot && !q->closed && q->waiting == kind && !q->opponent)
                return q.get();
        return nullptr;
    }
    Player* findByName(const std::string& name, const Player* except) {
        for (auto& q : players)
            if (q.get() != except && !q->bot && !q->closed && q->name == name) return q.get();
        return nullptr;
    }
    Player* findInviterOf(const Player* p) {
        for (auto& q : players)
            if (q.get() != p && !q->bot && !q->closed && q->waiting == Player::Invite && !q->opponent &&
                q->inviteTarget == p->name)
                return q.get();
        return nullptr;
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

    // Starts a race: `a` (the one who waited or asked first) proposes the level
    // and starts at the start gate, `b` at the finish gate.
    void pair(Player* a, Player* b) {
        int level = options.level;
        if (level < 1 || level > 1000) level = a->level >= 1 && a->level <= 1000 ? a->level : kDefaultLevel;
        const bool dark = options.dark || a->dark || b->dark;
        for (Player* p : {a, b}) {
            p->waiting = Player::None;
            p->racing = true;
            p->rematch = false;
        }
        a->opponent = b;
        b->opponent = a;
        announce(a, b, level, dark, false);
        announce(b, a, level, dark, true);
        note("race " + a->name + " vs " + b->name + " level " + std::to_string(level) +
             (dark ? " dark" : ""));
        for (Player* p : {a, b})
            if (p->bot) startRobotWalk(p, level, p == b);
    }

    void startRobotWalk(Player* robot, int level, bool fromFinish) {
        MazeModel model;
        model.setLevel(level);
        model.initMaze();
        robot->walk.clear();
        // The level file straight from the content folder (the service changes
        // no search paths of the process it runs in).
        std::string dir = options.assetsDir;
        if (!dir.empty() && dir.back() != '/') dir += '/';
        std::vector<uint8_t> bytes;
        if (engine::readWholeFile(dir + MazeModel::levelResourceName(level), bytes) && !bytes.empty()) {
            model.loadMapBytes(bytes.data(), bytes.size());
            model.searchRoot();
            robot->walk = maze::routeWalk(model, fromFinish);
        }
        if (robot->walk.empty()) note("robot: no maze for level " + std::to_string(level) + ", it stands");
        robot->step = 1;  // the walk's first cell is the gate it stands on
        robot->nextStep = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(options.botStartDelay));
    }

    Player* newRobot() {
        auto robot = std::make_unique<Player>();
        robot->bot = true;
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
        ++winner->wins;
        ++loser->losses;
        if (winner->bot) ++robotWins;
        if (loser->bot) ++robotLosses;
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

    void handle(Player* p, const std::string& line) {
        std::istringstream words(line);
        std::string head;
        if (!(words >> head)) return;
        std::string rest;
        std::getline(words, rest);
        const size_t start = rest.find_first_not_of(' ');
        rest = start == std::string::npos ? std::string() : rest.substr(start);

        if (head == "hello") {
            p->name = clean(rest, kMaxName);
            if (p->name.empty()) p->name = "OTHER";
            note("hello " + p->name);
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
                p->waiting = Player::Quick;
                p->waitingSince = Clock::now();
                note(p->name + " waits for a quick race");
                if (Player* other = findWaiting(Player::Quick, p)) pair(other, p);
                break;
            }
            case 7: {
                leaveRoom(p);
                p->waiting = Player::Invite;
                p->waitingSince = Clock::now();
                p->inviteTarget = clean(rest, kMaxName);
                note(p->name + " invites " + p->inviteTarget);
                if (Player* friendPlayer = findByName(p->inviteTarget, p)) {
                    friendPlayer->pendingInviter = p->name;
                    send(friendPlayer, "75 " + p->name);
                }
                // The invitation is out (or waits for the friend to look): the
                // inviter's buttons may be used again.
                send(p, "98");
                break;
            }
            case 8:
                if (Player* inviter = findInviterOf(p)) {
                    p->pendingInviter = inviter->name;
                    send(p, "75 " + inviter->name);
                } else {
                    send(p, "98");
                }
                break;
            case 76: {
                Player* inviter = findInviterOf(p);
                if (inviter && inviter->name == p->pendingInviter) {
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
                if (p->racing && p->opponent && parseInt(x, xi) && parseInt(y, yi) && parseInt(d, di))
                    send(p->opponent,
                         "12 " + std::to_string(xi) + " " + std::to_string(yi) + " " + std::to_string(di));
                break;
            }
            case 78:
                send(p, "78");
                break;
            case 15:
                if (p->racing && p->opponent) endRace(p, p->opponent);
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

    void disconnected(Player* p) {
        note("bye " + p->name);
        leaveRoom(p);
        p->closed = true;
    }

    // Robots join lonely players and walk; returns the poll time-out in ms.
    int tick() {
        const Clock::time_point now = Clock::now();
        Clock::duration wait = Clock::duration::max();
        if (options.botSpeed > 0) {
            const auto delay =
                std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.botDelay));
            for (size_t i = 0; i < players.size(); ++i) {
                Player* p = players[i].get();
                if (p->bot || p->closed || p->waiting != Player::Quick || p->opponent) continue;
                if (now - p->waitingSince >= delay) {
                    pair(p, newRobot());
                } else {
                    wait = std::min(wait, p->waitingSince + delay - now);
                }
            }
            const auto stepTime = std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(1.0 / options.botSpeed));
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
                if (robot->racing && robot->step < robot->walk.size())
                    wait = std::min(wait,
                                    robot->nextStep > now ? robot->nextStep - now : Clock::duration::zero());
            }
        }
        if (wait == Clock::duration::max()) return -1;
        return int(std::chrono::duration_cast<std::chrono::milliseconds>(wait).count()) + 1;
    }
};

RaceServer::RaceServer(Options options) : options_(std::move(options)) {}

RaceServer::~RaceServer() {
    stop();
}

bool RaceServer::start(int port) {
    if (listenFd_ >= 0) return false;
    if (::pipe2(wakeFds_, O_CLOEXEC) != 0) return false;
    listenFd_ = tools::listenOnLoopback(port, 16, true, port_);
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
    for (int* fd : {&listenFd_, &wakeFds_[0], &wakeFds_[1]}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

void RaceServer::run() {
    State state;
    state.options = options_;
    state.observer = observer_;
    for (;;) {
        const int timeout = state.tick();
        std::vector<pollfd> fds;
        std::vector<Player*> owners;
        fds.push_back({wakeFds_[0], POLLIN, 0});
        fds.push_back({listenFd_, POLLIN, 0});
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
            for (;;) {
                const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                if (client < 0) break;
                auto p = std::make_unique<Player>();
                p->fd = client;
                state.players.push_back(std::move(p));
            }
        }
        for (size_t i = 0; i < owners.size(); ++i) {
            Player* p = owners[i];
            const short ev = fds[i + 2].revents;
            if (p->closed) continue;
            if (ev & (POLLIN | POLLHUP | POLLERR)) {
                char buf[1024];
                const ssize_t n = ::recv(p->fd, buf, sizeof buf, 0);
                if (n <= 0 && !(n < 0 && (errno == EAGAIN || errno == EINTR))) {
                    state.disconnected(p);
                    continue;
                }
                if (n > 0) p->in.append(buf, size_t(n));
                size_t nl;
                while (!p->closed && (nl = p->in.find('\n')) != std::string::npos) {
                    std::string line = p->in.substr(0, nl);
                    p->in.erase(0, nl + 1);
                    if (!line.empty() && line.back() == '\r') line.pop_back();
                    state.handle(p, line);
                }
                if (p->in.size() > kMaxLine) state.disconnected(p);  // no line ever ends
            }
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
