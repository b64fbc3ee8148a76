// Local stand-in for the update and notice service on 127.0.0.1. Answers the
// game's POST with a "game_var" document coded as the game expects, and prints
// every request it decodes.
//
//   updateserver [--port N] [--version N] [--aid PKG] [--subversion N] [--subaid PKG]
//                [--darkmode N] [--result CODE] [--notice TEXT] [--data FILE]
//
// --data FILE takes the whole game document (the "data" object) from a JSON file;
// the other options then set or override its members. Default port: 18080.
#include <json/json.h>
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "GameSettings.h"
#include "tools/updateserver/UpdateServer.h"

namespace {

void usage(const char* argv0) {
    std::fprintf(stderr,
                 "usage: %s [--port N] [--version N] [--aid PKG] [--subversion N] [--subaid PKG]\n"
                 "          [--darkmode N] [--result CODE] [--notice TEXT] [--data FILE]\n",
                 argv0);
}

bool readJsonFile(const std::string& path, Json::Value& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    Json::Reader reader;
    return reader.parse(in, out) && out.isObject();
}

}  // namespace

int main(int argc, char** argv) {
    int port = settings::kUpdatePort;
    updateserver::Answer answer;
    for (int i = 1; i < argc; ++i) {
        const std::string opt = argv[i];
        if (i + 1 >= argc) {
            usage(argv[0]);
            return 2;
        }
        const char* value = argv[++i];
        if (opt == "--port") {
            port = std::atoi(value);
        } else if (opt == "--version" || opt == "--subversion" || opt == "--darkmode") {
            answer.data[opt.substr(2)] = std::atoi(value);
        } else if (opt == "--aid" || opt == "--subaid") {
            answer.data[opt.substr(2)] = value;
        } else if (opt == "--result") {
            answer.result = value;
        } else if (opt == "--notice") {
            answer.notice = value;
        } else if (opt == "--data") {
            Json::Value data;
            if (!readJsonFile(value, data)) {
                std::fprintf(stderr, "%s: not a JSON object\n", value);
                return 2;
            }
            for (const std::string& key : answer.data.getMemberNames()) data[key] = answer.data[key];
            answer.data = data;
        } else {
            usage(argv[0]);
            return 2;
        }
    }

    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    updateserver::UpdateServer server(settings::kUpdatePath);
    server.setAnswer(answer);
    server.setObserver([](const updateserver::Seen& s) {
        std::printf("%s %s -> %d\n", s.method.c_str(), s.path.c_str(), s.status);
        if (!s.decoded.empty()) std::printf("%s", s.decoded.c_str());
        std::fflush(stdout);
    });
    if (!server.start(port)) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("update service stand-in on http://127.0.0.1:%d%s\n", server.port(), settings::kUpdatePath);
    std::printf("game document: %s", Json::FastWriter().write(answer.data).c_str());
    std::fflush(stdout);
    int sig = 0;
    sigwait(&stopSignals, &sig);
    server.stop();
    return 0;
}
