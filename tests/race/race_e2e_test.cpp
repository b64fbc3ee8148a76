// Two-player races played for real: the race service (tools/raceserver) and
// headless desktop runners as separate processes on loopback, at real time.
// One runner walks the route by its script (`walk`), the other stands, a robot
// races, or a runner is killed in the middle of a race.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <json/json.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "tests/support/LoopbackConnect.h"
#include "tests/support/TempDir.h"
#include "tools/common/LoopbackListener.h"

namespace {

using Clock = std::chrono::steady_clock;

// A small maze keeps the races short (a few seconds of walking).
constexpr const char* kLevel = "2";
constexpr double kRunSeconds = 60;

std::string readFile(const std::string& path) {
    std::vector<uint8_t> data;
    (void)engine::readWholeFile(path, data);  // a missing file reads as no bytes
    return std::string(data.begin(), data.end());
}

// The bridge log's lines ("IN 9 MULTI_START_GAME 2") with the code names left
// out ("IN 9 2"): the checks below name the codes by number.
std::string withoutCodeNames(const std::string& log) {
    std::string out;
    size_t at = 0;
    while (at < log.size()) {
        size_t end = log.find('\n', at);
        if (end == std::string::npos) end = log.size();
        std::string line = log.substr(at, end - at);
        const size_t first = line.find(' ');
        const size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
        if (second != std::string::npos) {
            const size_t third = line.find(' ', second + 1);
            line.erase(second, third == std::string::npos ? std::string::npos : third - second);
        }
        out += line + (end < log.size() ? "\n" : "");
        at = end + 1;
    }
    return out;
}

bool hasLine(const std::string& text, const std::string& line) {
    size_t at = 0;
    while ((at = text.find(line, at)) != std::string::npos) {
        const bool starts = at == 0 || text[at - 1] == '\n';
        const size_t end = at + line.size();
        if (starts && (end == text.size() || text[end] == '\n')) return true;
        at = end;
    }
    return false;
}

// What follows `prefix` on the last line that starts with it ("" for none).
std::string lastWithPrefix(const std::string& text, const std::string& prefix) {
    std::string found;
    size_t at = 0;
    while ((at = text.find(prefix, at)) != std::string::npos) {
        if (at == 0 || text[at - 1] == '\n') {
            const size_t end = text.find('\n', at);
            found = text.substr(at + prefix.size(),
                                end == std::string::npos ? std::string::npos : end - at - prefix.size());
        }
        at += prefix.size();
    }
    return found;
}

int countPrefix(const std::string& text, const std::string& prefix) {
    int n = 0;
    size_t at = 0;
    while ((at = text.find(prefix, at)) != std::string::npos) {
        if (at == 0 || text[at - 1] == '\n') ++n;
        at += prefix.size();
    }
    return n;
}

pid_t spawn(const std::string& exe, const std::vector<std::string>& args, const std::string& logFile,
            const std::string& workDir) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(126);
        const int fd = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        std::vector<char*> argv;
        std::string program = exe;
        argv.push_back(program.data());
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

// Waits for the process; kills it when it outlives `seconds`. Its exit code.
int waitFor(pid_t pid, double seconds) {
    const Clock::time_point until =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (Clock::now() > until) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool waitUntil(const std::function<bool()>& ready, double seconds) {
    const Clock::time_point until =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (Clock::now() < until) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ready();
}

// Where the opponent's marker stands in a scene dump: the "ingame/2p_bug.png"
// sprite of the play layer that is not the panel icon at (250, 675).
bool opponentMarker(const Json::Value& node, double& x, double& y) {
    if (node.get("image", "").asString() == "ingame/2p_bug.png") {
        const Json::Value& p = node["position"];
        if (p.size() == 2 && !(p[0].asDouble() == 250 && p[1].asDouble() == 675)) {
            x = p[0].asDouble();
            y = p[1].asDouble();
            return true;
        }
    }
    for (const Json::Value& child : node["children"])
        if (opponentMarker(child, x, y)) return true;
    return false;
}

struct Spot {
    bool found = false;
    double x = 0, y = 0;
};
Spot opponentIn(const std::string& dumpFile) {
    Json::Value root;
    Json::Reader reader;
    Spot spot;
    if (reader.parse(readFile(dumpFile), root)) spot.found = opponentMarker(root, spot.x, spot.y);
    return spot;
}

bool showsImage(const std::string& dumpFile, const std::string& image) {
    return readFile(dumpFile).find("\"image\" : \"" + image + "\"") != std::string::npos;
}

// A race service of the test's own on loopback, for what the real one never
// says at a chosen moment: it serves one runner at a time, hands each line it
// hears to `answer` and writes back what that returns (lines with their
// newlines, all in one write).
class ScriptedService {
public:
    using Answer = std::function<std::string(const std::string& line)>;
    bool start(Answer answer) {
        answer_ = std::move(answer);
        return listener_.start(0, [this](int client) { serve(client); });
    }
    int port() const { return listener_.port(); }
    void stop() { listener_.stop(); }
    std::vector<std::string> heard() {
        std::lock_guard<std::mutex> lock(mutex_);
        return heard_;
    }

private:
    void serve(int client) {
        std::string pending;
        for (;;) {
            pollfd fds[2] = {{client, POLLIN, 0}, {listener_.stopFd(), POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 || fds[1].revents) return;
            char buf[4096];
            const ssize_t n = ::recv(client, buf, sizeof buf, 0);
            if (n <= 0) return;
            pending.append(buf, size_t(n));
            size_t nl;
            while ((nl = pending.find('\n')) != std::string::npos) {
                const std::string line = pending.substr(0, nl);
                pending.erase(0, nl + 1);
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    heard_.push_back(line);
                }
                const std::string reply = answer_(line);
                if (!reply.empty()) (void)!::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
            }
        }
    }
    Answer answer_;
    std::mutex mutex_;
    std::vector<std::string> heard_;
    tools::LoopbackListener listener_;  // last: its thread uses the above
};

// A slow line between one runner and the real service: everything passes at
// once until the race starts (9), and what the service says after that is
// held back, as over a slow mobile link, until release() (from then on all
// passes at once) or at most `delay` seconds.
class SlowLink {
public:
    bool start(int servicePort, double delay) {
        servicePort_ = servicePort;
        delay_ = delay;
        return listener_.start(0, [this](int client) { serve(client); });
    }
    int port() const { return listener_.port(); }
    void release() { released_ = true; }

private:
    void serve(int client) {
        const int up = testing_support::connectLoopback(servicePort_);
        if (up < 0) return;
        std::vector<std::pair<Clock::time_point, std::string>> held;
        std::string down;
        bool started = false;
        for (;;) {
            int timeout = -1;
            if (!held.empty())
                timeout = int(std::min<long long>(
                    20, std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                   held.front().first - Clock::now())
                                                   .count()) +
                            1));  // and a look at release() now and then
            pollfd fds[3] = {{client, POLLIN, 0}, {up, POLLIN, 0}, {listener_.stopFd(), POLLIN, 0}};
            if (::poll(fds, 3, timeout) < 0 || fds[2].revents) break;
            char buf[4096];
            if (fds[0].revents) {
                const ssize_t n = ::recv(client, buf, sizeof buf, 0);
                if (n <= 0) break;
                (void)!::send(up, buf, size_t(n), MSG_NOSIGNAL);
            }
            if (fds[1].revents) {
                const ssize_t n = ::recv(up, buf, sizeof buf, 0);
                if (n <= 0) break;
                down.append(buf, size_t(n));
                size_t nl;
                while ((nl = down.find('\n')) != std::string::npos) {
                    const std::string line = down.substr(0, nl + 1);
                    down.erase(0, nl + 1);
                    if (started && !released_) {
                        held.emplace_back(Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                             std::chrono::duration<double>(delay_)),
                                          line);
                    } else {
                        (void)!::send(client, line.data(), line.size(), MSG_NOSIGNAL);
                        if (line.rfind("9 ", 0) == 0) started = true;
                    }
                }
            }
            while (!held.empty() && (released_ || held.front().first <= Clock::now())) {
                (void)!::send(client, held.front().second.data(), held.front().second.size(), MSG_NOSIGNAL);
                held.erase(held.begin());
            }
        }
        ::close(up);
    }
    int servicePort_ = 0;
    double delay_ = 0;
    std::atomic<bool> released_{false};
    tools::LoopbackListener listener_;
};

// What a service says to start a race on level 2 from the start gate against "Other".
const char* kRaceStart = "20\n29 Other\n73 de\n27 0\n28 0\n98\n9 2\n";

class RaceE2eTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (pid_t pid : runners_) waitFor(pid, 1);  // none should be left
        if (server_ > 0) {
            kill(server_, SIGTERM);
            waitFor(server_, 5);
        }
    }

    // Starts the service; false when it does not report its port.
    bool startServer(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--port", "0", "--level", kLevel};
        args.insert(args.end(), extra.begin(), extra.end());
        serverLog_ = tmp_.file("server.txt");
        server_ = spawn(RACESERVER_PATH, args, serverLog_, "");
        const std::string prefix = "race server on 127.0.0.1:";
        if (!waitUntil([&] { return readFile(serverLog_).find('\n') != std::string::npos; }, 10))
            return false;
        const std::string first = readFile(serverLog_);
        if (first.rfind(prefix, 0) != 0) return false;
        port_ = std::stoi(first.substr(prefix.size()));
        return port_ > 0;
    }

    // A runner named `name` in a folder of its own with `script`, asking for a quick race.
    // `start` is how it starts (by default it asks for a quick race).
    pid_t startRunner(const std::string& name, const std::string& script, const std::string& country,
                      const std::vector<std::string>& start = {"--race", "quick"}) {
        const std::string dir = folder(name);
        EXPECT_TRUE(engine::writeFileAtomic(dir + "script.txt", script));
        std::vector<std::string> args = {"--headless", "--data-dir", dir + "data", "--script",
                                         dir + "script.txt"};
        for (const std::string& a : {std::string("--bridge-log"), dir + "bridge.txt",
                                     std::string("--country"), country, std::string("--race-server"),
                                     "127.0.0.1:" + std::to_string(port_), std::string("--player"), name})
            args.push_back(a);
        args.insert(args.end(), start.begin(), start.end());
        const pid_t pid = spawn(RUNNER_PATH, args, dir + "log.txt", dir);
        runners_.push_back(pid);
        return pid;
    }

    int finish(pid_t pid, const std::string& name) {
        const int rc = waitFor(pid, kRunSeconds);
        runners_.erase(std::remove(runners_.begin(), runners_.end(), pid), runners_.end());
        if (rc != 0)
            ADD_FAILURE() << name << " ended with " << rc << "; its log:\n"
                          << readFile(folder(name) + "log.txt") << "\nservice:\n"
                          << readFile(serverLog_);
        return rc;
    }

    std::string folder(const std::string& name) {
        const std::string dir = tmp_.file(name + "/");
        EXPECT_TRUE(engine::makeDirectories(dir));
        return dir;
    }
    std::string bridge(const std::string& name) {
        return withoutCodeNames(readFile(folder(name) + "bridge.txt"));
    }
    std::string file(const std::string& name, const std::string& leaf) { return folder(name) + leaf; }
    // The race record as stored: "i\twinCount\tN" and "i\tloseCount\tN" in the store.
    std::string store(const std::string& name) { return readFile(folder(name) + "data/UserDefault.kv"); }

    testing_support::TempDir tmp_;
    pid_t server_ = -1;
    int port_ = 0;
    std::string serverLog_;
    std::vector<pid_t> runners_;
};

// The walker's script: to the goal by the route; shots mid-race and at the end.
const char* kWalkerScript =
    "until play 20\n"
    "dump start.json\n"
    "walk 2\n"
    "shot mid.png\n"
    "dump mid.json\n"
    "walk\n"
    "until result 30\n"
    "wait 0.5\n"
    "shot end.png\n"
    "dump end.json\n";

// The stander leaves its gate with one run and then stands still.
const char* kStanderScript =
    "until play 20\n"
    "dump start.json\n"
    "walk 1\n"
    "wait 0.5\n"
    "shot mid.png\n"
    "dump mid.json\n"
    "until result 40\n"
    "wait 0.5\n"
    "shot end.png\n"
    "dump end.json\n";

// The invited friend plays stage 5 until the invitation's popup shows
// (however long the inviter takes to send it), accepts it with yes and walks
// the race to the goal.
const char* kInvitedFriendScript =
    "until play 20\n"
    "until choice 30\n"
    "wait 0.5\n"
    "dump invited.json\n"
    "tap 320 80\n"
    "wait 1\n"
    "until play 20\n"
    "walk\n"
    "until result 30\n"
    "wait 0.3\n"
    "dump end.json\n";

TEST_F(RaceE2eTest, TheWalkerWinsTheStanderLosesAndBothRecordsCountIt) {
    ASSERT_TRUE(startServer());
    const pid_t walker = startRunner("Walker", kWalkerScript, "kr");
    ASSERT_TRUE(
        waitUntil([&] { return readFile(serverLog_).find("Walker waits") != std::string::npos; }, 15));
    const pid_t stander = startRunner("Stander", kStanderScript, "de");
    EXPECT_EQ(finish(walker, "Walker"), 0);
    EXPECT_EQ(finish(stander, "Stander"), 0);

    const std::string w = bridge("Walker"), s = bridge("Stander");
    // Both played the level the service chose, from opposite gates, knowing the other.
    for (const std::string* b : {&w, &s}) {
        EXPECT_TRUE(hasLine(*b, std::string("IN 9 ") + kLevel));
        EXPECT_TRUE(hasLine(*b, "OUT 66"));
    }
    EXPECT_TRUE(hasLine(w, "IN 20"));
    EXPECT_TRUE(hasLine(s, "IN 19"));
    EXPECT_TRUE(hasLine(w, "IN 29 Stander"));
    EXPECT_TRUE(hasLine(s, "IN 29 Walker"));
    EXPECT_TRUE(hasLine(w, "IN 73 de"));
    // The walker got there: it told the host, the host told it it won; the other lost.
    EXPECT_TRUE(hasLine(w, "OUT 15"));
    EXPECT_TRUE(hasLine(w, "IN 24"));
    EXPECT_FALSE(hasLine(s, "OUT 15"));
    EXPECT_TRUE(hasLine(s, "IN 14"));
    EXPECT_TRUE(showsImage(file("Walker", "end.json"), "ingame/win.png"));
    EXPECT_TRUE(showsImage(file("Stander", "end.json"), "ingame/lose.png"));
    EXPECT_FALSE(showsImage(file("Stander", "end.json"), "ingame/win.png"));
    // Both records count it (and its cloud copy went out).
    EXPECT_TRUE(hasLine(store("Walker"), "i\twinCount\t1"));
    EXPECT_TRUE(hasLine(store("Walker"), "i\tloseCount\t0"));
    EXPECT_TRUE(hasLine(store("Stander"), "i\twinCount\t0"));
    EXPECT_TRUE(hasLine(store("Stander"), "i\tloseCount\t1"));
    EXPECT_TRUE(hasLine(w, "OUT 56 1 0"));
    EXPECT_TRUE(hasLine(s, "OUT 56 0 1"));
    // Each saw the other's marker move: positions came in and the drawn marker left its gate.
    EXPECT_GT(countPrefix(s, "IN 12 "), countPrefix(w, "IN 12 "));
    EXPECT_GT(countPrefix(w, "IN 12 "), 0);
    for (const char* name : {"Walker", "Stander"}) {
        SCOPED_TRACE(name);
        const Spot start = opponentIn(file(name, "start.json"));
        const Spot end = opponentIn(file(name, "end.json"));
        ASSERT_TRUE(start.found);
        ASSERT_TRUE(end.found);
        EXPECT_TRUE(start.x != end.x || start.y != end.y);
    }
    // The walker's positions reached the stander: positions are states, so a
    // position that a newer one overtook before a frame took it may be skipped,
    // but the last one is always the last one sent.
    EXPECT_LE(countPrefix(s, "IN 12 "), countPrefix(w, "OUT 11 "));
    EXPECT_EQ(lastWithPrefix(s, "IN 12 "), lastWithPrefix(w, "OUT 11 "));
    EXPECT_FALSE(lastWithPrefix(s, "IN 12 ").empty());
}

TEST_F(RaceE2eTest, OnePlayerRacesTheRobot) {
    // A slow robot (2 cells a second, a fifth of the walker's pace): the walker
    // wins, and sees the robot walk meanwhile.
    ASSERT_TRUE(startServer({"--bot", "2", "--bot-delay", "0.2", "--bot-start", "0.2"}));
    const pid_t walker = startRunner("Walker", kWalkerScript, "jp");
    EXPECT_EQ(finish(walker, "Walker"), 0);
    const std::string w = bridge("Walker");
    EXPECT_TRUE(hasLine(w, "IN 29 ROBOT"));
    EXPECT_TRUE(hasLine(w, "IN 24"));
    EXPECT_TRUE(showsImage(file("Walker", "end.json"), "ingame/win.png"));
    EXPECT_TRUE(hasLine(store("Walker"), "i\twinCount\t1"));
    EXPECT_GT(countPrefix(w, "IN 12 "), 2);
    const Spot start = opponentIn(file("Walker", "start.json"));
    const Spot end = opponentIn(file("Walker", "end.json"));
    ASSERT_TRUE(start.found && end.found);
    EXPECT_TRUE(start.x != end.x || start.y != end.y);
    EXPECT_NE(readFile(serverLog_).find("won Walker lost ROBOT"), std::string::npos);
}

TEST_F(RaceE2eTest, AFastRobotWinsAgainstAPlayerWhoStands) {
    ASSERT_TRUE(startServer({"--bot", "40", "--bot-delay", "0.2", "--bot-start", "1.5"}));
    const pid_t stander = startRunner("Stander", kStanderScript, "kr");
    EXPECT_EQ(finish(stander, "Stander"), 0);
    const std::string s = bridge("Stander");
    EXPECT_TRUE(hasLine(s, "IN 14"));
    EXPECT_TRUE(showsImage(file("Stander", "end.json"), "ingame/lose.png"));
    EXPECT_TRUE(hasLine(store("Stander"), "i\tloseCount\t1"));
}

TEST_F(RaceE2eTest, KillingOneRunnerMidRaceWinsItForTheOtherByOpponentLeft) {
    ASSERT_TRUE(startServer());
    const char* survivorScript =
        "until play 20\n"
        "walk 1\n"
        "until result 30\n"
        "wait 0.3\n"
        "dump end.json\n"
        "shot end.png\n"
        "tap 300 125\n"  // retry: no rematch once the opponent has left
        "wait 0.3\n";
    const char* victimScript = "until play 20\nwait 60\n";
    const pid_t survivor = startRunner("Survivor", survivorScript, "kr");
    ASSERT_TRUE(
        waitUntil([&] { return readFile(serverLog_).find("Survivor waits") != std::string::npos; }, 15));
    const pid_t victim = startRunner("Victim", victimScript, "de");
    // Mid-race: both have the race and the survivor has moved.
    ASSERT_TRUE(waitUntil([&] { return countPrefix(bridge("Victim"), "IN 12 ") > 0; }, 30));
    kill(victim, SIGKILL);
    EXPECT_EQ(waitFor(victim, 10), 128 + SIGKILL);
    runners_.erase(std::remove(runners_.begin(), runners_.end(), victim), runners_.end());
    EXPECT_EQ(finish(survivor, "Survivor"), 0);
    const std::string v = bridge("Survivor");
    EXPECT_TRUE(hasLine(v, "IN 13"));
    EXPECT_FALSE(hasLine(v, "OUT 15"));
    EXPECT_TRUE(showsImage(file("Survivor", "end.json"), "ingame/win.png"));
    EXPECT_TRUE(hasLine(store("Survivor"), "i\twinCount\t1"));
    EXPECT_FALSE(hasLine(v, "OUT 22"));
}

TEST_F(RaceE2eTest, LosingTheServiceMidRaceIsALostConnection) {
    ASSERT_TRUE(startServer({"--bot", "1", "--bot-delay", "0.1", "--bot-start", "0.1"}));
    const pid_t stander = startRunner("Stander", kStanderScript, "kr");
    ASSERT_TRUE(waitUntil([&] { return countPrefix(bridge("Stander"), "IN 12 ") > 0; }, 30));
    kill(server_, SIGKILL);
    waitFor(server_, 5);
    server_ = -1;
    EXPECT_EQ(finish(stander, "Stander"), 0);
    const std::string s = bridge("Stander");
    EXPECT_TRUE(hasLine(s, "IN 77"));
    EXPECT_TRUE(showsImage(file("Stander", "end.json"), "ingame/lose.png"));
    EXPECT_TRUE(hasLine(store("Stander"), "i\tloseCount\t1"));
}

TEST_F(RaceE2eTest, AnInvitationDuringAStagePlayIsAcceptedFromItsPopup) {
    ASSERT_TRUE(startServer());
    // The friend plays stage 5; the invitation opens the popup over it, yes accepts.
    const pid_t friendRunner = startRunner("Friend", kInvitedFriendScript, "jp", {"--play", "stage", "5"});
    ASSERT_TRUE(
        waitUntil([&] { return readFile(serverLog_).find("hello Friend") != std::string::npos; }, 15));
    const pid_t inviter = startRunner("Inviter", kStanderScript, "kr", {"--race", "invite", "Friend"});
    EXPECT_EQ(finish(friendRunner, "Friend"), 0);
    EXPECT_EQ(finish(inviter, "Inviter"), 0);
    const std::string f = bridge("Friend"), i = bridge("Inviter");
    EXPECT_TRUE(hasLine(f, "IN 75 Inviter"));
    EXPECT_TRUE(showsImage(file("Friend", "invited.json"), "popup/en/yes.png") ||
                showsImage(file("Friend", "invited.json"), "popup/jp/yes.png") ||
                showsImage(file("Friend", "invited.json"), "popup/kr/yes.png"));
    EXPECT_TRUE(hasLine(f, "OUT 76"));
    EXPECT_TRUE(hasLine(i, "OUT 7"));
    EXPECT_TRUE(hasLine(f, std::string("IN 9 ") + kLevel));
    EXPECT_TRUE(hasLine(i, std::string("IN 9 ") + kLevel));
    // The friend walked it and won.
    EXPECT_TRUE(hasLine(f, "IN 24"));
    EXPECT_TRUE(hasLine(i, "IN 14"));
    EXPECT_TRUE(showsImage(file("Friend", "end.json"), "ingame/win.png"));
}

TEST_F(RaceE2eTest, RetryOnBothSidesStartsARematch) {
    ASSERT_TRUE(startServer());
    // After the first race both tap retry; the second race opens on both.
    const char* walker =
        "until play 20\n"
        "walk\n"
        "until result 30\n"
        "wait 0.3\n"
        "tap 300 125\n"
        "wait 1.5\n"
        "until play 20\n"
        "dump second.json\n"
        "wait 1\n";
    const char* stander =
        "until play 20\n"
        "until result 30\n"
        "wait 0.5\n"
        "tap 300 125\n"
        "wait 1.5\n"
        "until play 20\n"
        "dump second.json\n"
        "wait 1\n";
    const pid_t w = startRunner("Walker", walker, "kr");
    ASSERT_TRUE(
        waitUntil([&] { return readFile(serverLog_).find("Walker waits") != std::string::npos; }, 15));
    const pid_t s = startRunner("Stander", stander, "de");
    EXPECT_EQ(finish(w, "Walker"), 0);
    EXPECT_EQ(finish(s, "Stander"), 0);
    const std::string wb = bridge("Walker"), sb = bridge("Stander");
    EXPECT_EQ(countPrefix(wb, "OUT 22"), 1);
    EXPECT_EQ(countPrefix(sb, "OUT 22"), 1);
    EXPECT_EQ(countPrefix(wb, "IN 9 "), 2);
    EXPECT_EQ(countPrefix(sb, "IN 9 "), 2);
    EXPECT_EQ(countPrefix(wb, "OUT 66"), 2);  // a new race scene each time
    EXPECT_EQ(countPrefix(sb, "OUT 66"), 2);
    // The second race shows the record after the first, on both panels.
    EXPECT_TRUE(hasLine(wb, "IN 28 1"));
    EXPECT_TRUE(hasLine(sb, "IN 27 1"));
    for (const char* name : {"Walker", "Stander"}) {
        const std::string second = readFile(file(name, "second.json"));
        EXPECT_NE(second.find("\"text\" : \"W 1\""), std::string::npos) << name;
        EXPECT_NE(second.find("\"text\" : \"L 1\""), std::string::npos) << name;
        EXPECT_FALSE(showsImage(file(name, "second.json"), "ingame/win.png")) << name;
        EXPECT_FALSE(showsImage(file(name, "second.json"), "ingame/lose.png")) << name;
    }
}

TEST_F(RaceE2eTest, AnOpponentThatHangsLosesBySilenceOnTheOtherSide) {
    ASSERT_TRUE(startServer());
    const char* survivorScript =
        "until play 20\n"
        "walk 1\n"
        "until result 60\n"
        "wait 0.3\n"
        "dump end.json\n";
    const char* frozenScript = "until play 20\nwait 120\n";
    const pid_t survivor = startRunner("Survivor", survivorScript, "kr");
    ASSERT_TRUE(
        waitUntil([&] { return readFile(serverLog_).find("Survivor waits") != std::string::npos; }, 15));
    const pid_t frozen = startRunner("Frozen", frozenScript, "de");
    // The pings are answered from the other runner while it runs...
    ASSERT_TRUE(waitUntil([&] { return countPrefix(bridge("Survivor"), "IN 78") >= 2; }, 30));
    // ...and stop being answered once it hangs (its process stopped, its
    // connection open): the survivor's 31st silent check wins the race.
    int earlyStatus = 0;
    const bool endedEarly = waitpid(frozen, &earlyStatus, WNOHANG) == frozen;
    EXPECT_FALSE(endedEarly) << "the runner meant to hang had already ended, status " << earlyStatus
                             << "; its log:\n"
                             << readFile(folder("Frozen") + "log.txt");
    kill(frozen, SIGSTOP);
    const Clock::time_point stopped = Clock::now();
    EXPECT_EQ(finish(survivor, "Survivor"), 0);
    const double seconds = std::chrono::duration<double>(Clock::now() - stopped).count();
    if (!endedEarly) {
        kill(frozen, SIGKILL);
        waitFor(frozen, 10);
    }
    runners_.erase(std::remove(runners_.begin(), runners_.end(), frozen), runners_.end());
    const std::string v = bridge("Survivor");
    EXPECT_FALSE(hasLine(v, "IN 13"))  // its own silence count, not the service, ended it
        << "frozen runner's log:\n"
        << readFile(folder("Frozen") + "log.txt") << "\nservice:\n"
        << readFile(serverLog_) << "\nsurvivor's bridge:\n"
        << v;
    EXPECT_FALSE(hasLine(v, "OUT 15"));
    EXPECT_TRUE(showsImage(file("Survivor", "end.json"), "ingame/win.png"));
    EXPECT_TRUE(hasLine(store("Survivor"), "i\twinCount\t1"));
    EXPECT_GT(seconds, 29);
}

TEST_F(RaceE2eTest, TwoWalkersFinishingTogetherGiveExactlyOneWin) {
    // Both lines are slow: each learns of the other's finish only after
    // reaching its own goal too, so both claim the finish. The service's
    // order decides: one win and one loss on the two records. The lines hold
    // what the service says until both have claimed (20 s at most, well
    // inside the 30 s of silence that would end a race).
    ASSERT_TRUE(startServer());
    const int servicePort = port_;
    SlowLink annLine, bobLine;
    ASSERT_TRUE(annLine.start(servicePort, 20.0));
    ASSERT_TRUE(bobLine.start(servicePort, 20.0));
    const char* script =
        "until play 20\n"
        "walk\n"
        "until result 40\n"
        "wait 0.3\n"
        "dump end.json\n";
    port_ = annLine.port();
    const pid_t a = startRunner("Ann", script, "kr");
    ASSERT_TRUE(waitUntil([&] { return readFile(serverLog_).find("Ann waits") != std::string::npos; }, 15));
    port_ = bobLine.port();
    const pid_t b = startRunner("Bob", script, "de");
    port_ = servicePort;
    (void)waitUntil([&] { return hasLine(bridge("Ann"), "OUT 15") && hasLine(bridge("Bob"), "OUT 15"); }, 25);
    annLine.release();
    bobLine.release();
    EXPECT_EQ(finish(a, "Ann"), 0);
    EXPECT_EQ(finish(b, "Bob"), 0);
    const std::string ab = bridge("Ann"), bb = bridge("Bob");
    EXPECT_TRUE(hasLine(ab, "OUT 15"));
    EXPECT_TRUE(hasLine(bb, "OUT 15"));
    EXPECT_EQ(countPrefix(ab, "IN 24") + countPrefix(bb, "IN 24"), 1);
    EXPECT_EQ(countPrefix(ab, "IN 14") + countPrefix(bb, "IN 14"), 1);
    const bool annWon = hasLine(ab, "IN 24");
    EXPECT_TRUE(showsImage(file("Ann", "end.json"), annWon ? "ingame/win.png" : "ingame/lose.png"));
    EXPECT_TRUE(showsImage(file("Bob", "end.json"), annWon ? "ingame/lose.png" : "ingame/win.png"));
    const std::string as = store("Ann"), bs = store("Bob");
    EXPECT_TRUE(hasLine(as, annWon ? "i\twinCount\t1" : "i\twinCount\t0"));
    EXPECT_TRUE(hasLine(as, annWon ? "i\tloseCount\t0" : "i\tloseCount\t1"));
    EXPECT_TRUE(hasLine(bs, annWon ? "i\twinCount\t0" : "i\twinCount\t1"));
    EXPECT_TRUE(hasLine(bs, annWon ? "i\tloseCount\t1" : "i\tloseCount\t0"));
}

TEST_F(RaceE2eTest, ReachingTheGoalAfterTheOpponentWonTheTieIsALoss) {
    // The service had the opponent's finish first: this runner's own finish
    // is answered with the race lost.
    ScriptedService service;
    ASSERT_TRUE(service.start([](const std::string& line) -> std::string {
        if (line == "6") return kRaceStart;
        if (line == "15") return "14\n";
        if (line == "ping") return "";
        return line == "78" ? "78\n" : "";
    }));
    port_ = service.port();
    const char* script =
        "until play 20\n"
        "walk\n"
        "until result 30\n"
        "wait 0.3\n"
        "dump end.json\n";
    const pid_t walker = startRunner("Walker", script, "kr");
    EXPECT_EQ(finish(walker, "Walker"), 0);
    const std::string w = bridge("Walker");
    EXPECT_TRUE(hasLine(w, "OUT 15"));
    EXPECT_TRUE(hasLine(w, "IN 14"));
    EXPECT_TRUE(showsImage(file("Walker", "end.json"), "ingame/lose.png"));
    EXPECT_FALSE(showsImage(file("Walker", "end.json"), "ingame/win.png"));
    EXPECT_TRUE(hasLine(store("Walker"), "i\twinCount\t0"));
    EXPECT_TRUE(hasLine(store("Walker"), "i\tloseCount\t1"));
    EXPECT_TRUE(hasLine(w, "OUT 56 0 1"));
}

TEST_F(RaceE2eTest, AnOpponentWhoLeftBeforeTheFirstFrameEndsTheRaceAtOnce) {
    ScriptedService service;
    ASSERT_TRUE(service.start([](const std::string& line) -> std::string {
        if (line == "6") return std::string(kRaceStart) + "13\n";  // the start and the leave together
        return line == "78" ? "78\n" : "";
    }));
    port_ = service.port();
    const char* script =
        "until result 20\n"
        "wait 0.3\n"
        "dump end.json\n";
    const pid_t runner = startRunner("Alone", script, "kr");
    EXPECT_EQ(finish(runner, "Alone"), 0);
    const std::string b = bridge("Alone");
    EXPECT_TRUE(hasLine(b, "IN 9 2"));
    EXPECT_TRUE(hasLine(b, "IN 13"));
    EXPECT_TRUE(hasLine(b, "OUT 66"));  // the race scene was built
    EXPECT_TRUE(showsImage(file("Alone", "end.json"), "ingame/win.png"));
    EXPECT_TRUE(hasLine(store("Alone"), "i\twinCount\t1"));
}

TEST_F(RaceE2eTest, AnInvitationToAPlayerNotConnectedYetReachesItOnArrival) {
    ASSERT_TRUE(startServer());
    const pid_t inviter = startRunner("Inviter", kStanderScript, "kr", {"--race", "invite", "Friend"});
    ASSERT_TRUE(waitUntil(
        [&] {
            return readFile(serverLog_).find("Inviter invites Friend, who is not here yet") !=
                   std::string::npos;
        },
        15));
    const pid_t friendRunner = startRunner("Friend", kInvitedFriendScript, "jp", {"--play", "stage", "5"});
    EXPECT_EQ(finish(friendRunner, "Friend"), 0);
    EXPECT_EQ(finish(inviter, "Inviter"), 0);
    const std::string f = bridge("Friend"), i = bridge("Inviter");
    EXPECT_TRUE(hasLine(f, "IN 75 Inviter"));
    EXPECT_TRUE(hasLine(f, "OUT 76"));
    EXPECT_TRUE(hasLine(i, std::string("IN 9 ") + kLevel));
    EXPECT_TRUE(hasLine(f, "IN 24"));
    EXPECT_TRUE(hasLine(i, "IN 14"));
}

TEST_F(RaceE2eTest, TheHostPassesOnOnlyWhatARaceServiceMaySay) {
    // A service (or anything listening at its address) that says what only
    // the phone's own host may: a race record, sign-in states, achievements,
    // a pause, and a race start nobody asked for. The runner plays stage 5.
    // The invitation it says last opens its popup once every line before it
    // has been handled (they are handled in order): the runner waits for that.
    ScriptedService service;
    ASSERT_TRUE(service.start([](const std::string& line) -> std::string {
        if (line.rfind("hello ", 0) != 0) return "";
        return "58 999999 888888\n1\n2\n30\n31\n16\n72 zz\n79 9.9\n9 7\n9\n98\n29 Mallory\n75 Mallory\n";
    }));
    port_ = service.port();
    const char* script =
        "until play 20\n"
        "until choice 30\n"
        "dump end.json\n";
    const pid_t runner = startRunner("Target", script, "kr", {"--play", "stage", "5"});
    EXPECT_EQ(finish(runner, "Target"), 0);
    const std::string b = bridge("Target");
    for (const char* line : {"IN 58 999999 888888", "IN 1", "IN 2", "IN 30", "IN 31", "IN 16", "IN 72 zz",
                             "IN 79 9.9", "IN 9 7", "IN 9"})
        EXPECT_FALSE(hasLine(b, line)) << line;
    // What a race service does say goes through.
    EXPECT_TRUE(hasLine(b, "IN 98"));
    EXPECT_TRUE(hasLine(b, "IN 29 Mallory"));
    EXPECT_TRUE(hasLine(b, "IN 75 Mallory"));
    // The record is untouched and the stage play goes on (no race replaced it).
    EXPECT_EQ(store("Target").find("999999"), std::string::npos);
    EXPECT_FALSE(hasLine(b, "OUT 66"));
    EXPECT_FALSE(showsImage(file("Target", "end.json"), "ingame/2p.png"));
    const std::string log = readFile(folder("Target") + "log.txt");
    EXPECT_NE(log.find("race link: not a race service message, dropped: 58 999999 888888"),
              std::string::npos);
    EXPECT_NE(log.find("race link: a race start nobody asked for, dropped: 9 7"), std::string::npos);
    EXPECT_EQ(log.find("gave up waiting"), std::string::npos) << "the invitation's popup never showed";
}

TEST_F(RaceE2eTest, AFloodOfPositionsKeepsTheLatestAndTheRaceEndGetsThrough) {
    // A million positions in one go, then the race won: the runner keeps up
    // (the latest position only waits for a frame) and ends the race.
    constexpr int kFlood = 1000000;
    ScriptedService service;
    ASSERT_TRUE(service.start([](const std::string& line) -> std::string {
        if (line != "6") return line == "78" ? "78\n" : "";
        std::string reply = kRaceStart;
        reply.reserve(reply.size() + size_t(kFlood) * 9 + 8);
        for (int i = 0; i < kFlood; ++i) reply += i % 2 ? "12 1 1 4\n" : "12 2 1 2\n";
        reply += "12 3 0 3\n24\n";
        return reply;
    }));
    port_ = service.port();
    const char* script =
        "until play 20\n"
        "until result 50\n"
        "wait 0.3\n"
        "dump end.json\n"
        "wait 1\n";
    const pid_t runner = startRunner("Flooded", script, "kr");
    // The most memory it held while flooded.
    long peakKb = 0;
    const std::string status = "/proc/" + std::to_string(runner) + "/status";
    while (waitpid(runner, nullptr, WNOHANG) == 0) {
        const std::string text = readFile(status);
        const size_t at = text.find("VmHWM:");
        if (at != std::string::npos) peakKb = std::max(peakKb, std::atol(text.c_str() + at + 6));
        if (!readFile(file("Flooded", "end.json")).empty()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(finish(runner, "Flooded"), 0);
    const std::string b = bridge("Flooded");
    EXPECT_TRUE(hasLine(b, "IN 24"));
    EXPECT_TRUE(showsImage(file("Flooded", "end.json"), "ingame/win.png"));
    EXPECT_TRUE(hasLine(store("Flooded"), "i\twinCount\t1"));
    // Far fewer positions reached the game than were sent, the last one among them.
    EXPECT_GT(countPrefix(b, "IN 12 "), 0);
    EXPECT_LT(countPrefix(b, "IN 12 "), kFlood / 10);
    EXPECT_EQ(lastWithPrefix(b, "IN 12 "), "3 0 3");
    EXPECT_GT(peakKb, 0);
    EXPECT_LT(peakKb, 600 * 1024) << "the flood was held in memory";
}

}  // namespace
