// What the runner reads from the race service: a service on 127.0.0.1 that
// takes the race link's connection, reads its hello and sends the input as it
// stands, then closes. The link hands each line to the desktop host, which
// turns it into a host message for the game on the engine thread (this one).
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

#include "DesktopHost.h"
#include "FuzzSupport.h"
#include "engine/platform/EngineThread.h"
#include "records/GameManager.h"
#include "records/PlayerInfo.h"
#include "shell/GameFlow.h"
#include "tools/common/LoopbackListener.h"

namespace {

bool sendAll(int fd, const uint8_t* data, size_t size) {
    size_t sent = 0;
    while (sent < size) {
        const ssize_t n = ::send(fd, data + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += size_t(n);
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::writableDir();
    if (size > 16384) return 0;
    engine::markEngineThread();
    game_flow::setStartRacePlay([] {});
    GameManager::Instance()->resetToInitialValues();
    PlayerInfo::Instance()->resetToInitialValues();

    int port = 0;
    const int listener = tools::listenOnLoopback(0, 4, false, port);
    if (listener < 0) return 0;
    {
        DesktopHost::Options options;
        options.country = "kr";
        options.raceHost = "127.0.0.1";
        options.racePort = port;
        DesktopHost host(options);
        pollfd p{listener, POLLIN, 0};
        if (::poll(&p, 1, 2000) == 1) {
            // A descriptor of the harness closed by someone else shows here.
            if (p.revents & POLLNVAL) __builtin_trap();
            const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0 && (errno == EBADF || errno == ENOTSOCK)) __builtin_trap();
            if (client >= 0) {
                // The hello first, so the link is reading when the lines come.
                char hello[256];
                pollfd c{client, POLLIN, 0};
                if (::poll(&c, 1, 2000) == 1) (void)!::recv(client, hello, sizeof hello, 0);
                sendAll(client, data, size);
                ::shutdown(client, SHUT_WR);
                // The link has read everything once it has dropped the connection.
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
                RaceLink* link = host.raceLink();
                while (link->isConnected() && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                ::close(client);
            }
        }
        engine::runPostedTasks();  // the host messages reach the game
        engine::runPostedTasks();  // and what the game answered
    }
    engine::runPostedTasks();
    if (::close(listener) != 0) __builtin_trap();  // still ours to close
    GameManager* gm = GameManager::Instance();
    // The texts from the service stay within their buffers.
    if (std::string(gm->getEnemyName()).size() > 19 || std::string(gm->getEnemyCountry()).size() > 4)
        __builtin_trap();
    game_flow::setStartRacePlay(nullptr);
    return 0;
}
