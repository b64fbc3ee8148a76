// Local stand-in for the update and notice service on 127.0.0.1. Answers the
// game's POST with a "game_var" document coded as the game expects, and prints
// every request it decodes (see printHelp).
#include <json/json.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "GameSettings.h"
#include "online/CRecInfo.h"
#include "tools/common/ToolOptions.h"
#include "tools/updateserver/UpdateServer.h"

namespace {

// The seven numbers are filled in by position, so a %d added to or moved in the text needs the
// same change in the argument list. They come from the game's own constants, which keeps the
// quoted version and port in line with what the game uses.
void printHelp(FILE* out) {
    std::fprintf(out,
                 "Usage: updateserver [options]\n"
                 "\n"
                 "Answers the game's update check (an HTTP POST on 127.0.0.1) with a coded\n"
                 "document, as the update and notice service does, and prints every request it\n"
                 "decodes. The game only reacts to a version above its own, %d: the version\n"
                 "options below must be %d or more before a popup shows.\n"
                 "\n"
                 "  --port N        TCP port to listen on, 0-65535 (default %d; 0 picks a free one)\n"
                 "  --version N     a required update of version N: the game asks for it in a\n"
                 "                  popup that only leads to the store (N > %d)\n"
                 "  --aid PKG       the store package of the required update\n"
                 "  --subversion N  an offered update of version N: the popup can be closed (N > %d)\n"
                 "  --subaid PKG    the store package of the offered update\n"
                 "  --darkmode N    1 lets races be dark ones, anything else keeps them normal\n"
                 "  --result CODE   the answer's result code (default MD_0000; the game ignores\n"
                 "                  every other code)\n"
                 "  --notice TEXT   the notice text sent with the answer\n"
                 "  --data FILE     the whole game document (the \"data\" object) from a JSON file;\n"
                 "                  the options above then set or override its members\n"
                 "  --help          this text\n"
                 "\n"
                 "Seeing the update popup: updateserver --version %d --aid com.example.next, then\n"
                 "  ./run.sh --data-dir /tmp/fresh --update-server 127.0.0.1:%d\n",
                 CRecInfo::kGameVersion, CRecInfo::kGameVersion + 1, settings::kUpdatePort,
                 CRecInfo::kGameVersion, CRecInfo::kGameVersion, CRecInfo::kGameVersion + 1,
                 settings::kUpdatePort);
}

int usageError(const char* message, const char* arg) {
    std::fprintf(stderr, "updateserver: %s%s%s\n", message, arg ? ": " : "", arg ? arg : "");
    std::fprintf(stderr, "Try 'updateserver --help'.\n");
    return 2;
}

// A whole number written in decimal, as the document's numbers are.
bool parseInt(const char* text, int& out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so a stale value would make a good number
    // fail.
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    // The 32-bit limits matter where long is 64 bits: 3000000000 converts without an error there
    // but does not fit an int. Text such as "12x" stops at the x and is refused, and out is left
    // unchanged on every failure.
    if (errno != 0 || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

bool readJsonFile(const std::string& path, Json::Value& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    Json::Reader reader;
    // Valid JSON that is not an object, such as an array, is refused because the caller goes on to
    // merge members by name. A file that cannot be opened gives the same false, which is why the
    // caller's message covers both cases.
    return reader.parse(in, out) && out.isObject();
}

}  // namespace

int main(int argc, char** argv) {
    int port = settings::kUpdatePort;
    updateserver::Answer answer;
    for (int i = 1; i < argc; ++i) {
        const std::string opt = argv[i];
        if (opt == "--help" || opt == "-h") {
            printHelp(stdout);
            return 0;
        }
        if (opt.rfind("--", 0) != 0) return usageError("unknown argument", argv[i]);
        if (i + 1 >= argc) return usageError("the option needs a value", argv[i]);
        // Moves i on to the value, so the next round starts after it. The text is taken as the
        // value even if it begins with "--".
        const char* value = argv[++i];
        if (opt == "--port") {
            if (!tools::parsePort(value, port)) return usageError("not a port (0-65535)", value);
        } else if (opt == "--version" || opt == "--subversion" || opt == "--darkmode") {
            int number = 0;
            if (!parseInt(value, number)) return usageError("not a whole number", value);
            // The option name without its dashes is the member name in the document, so
            // "--subversion 7" sets "subversion" to the number 7. Renaming an option here would
            // also change the document the game receives.
            answer.data[opt.substr(2)] = number;
        } else if (opt == "--aid" || opt == "--subaid") {
            // Stored as a JSON string, unlike the numeric members above.
            answer.data[opt.substr(2)] = value;
        } else if (opt == "--result") {
            answer.result = value;
        } else if (opt == "--notice") {
            answer.notice = value;
        } else if (opt == "--data") {
            Json::Value data;
            if (!readJsonFile(value, data)) return usageError("no such file or not a JSON object", value);
            // The file is the base and members that are already set win, so the order of the
            // options does not matter: with {"version":5,"aid":"x"} in the file, "--version 9"
            // gives version 9 and aid "x" whether it stands before or after --data. With two
            // --data files, the members of the first one win.
            for (const std::string& key : answer.data.getMemberNames()) data[key] = answer.data[key];
            answer.data = data;
        } else {
            // i already points at the value, so the option's name is one place back.
            return usageError("unknown option", argv[i - 1]);
        }
    }

    tools::blockStopSignals();  // in every thread; main waits for them below

    updateserver::UpdateServer server(settings::kUpdatePath);
    // The answer and observer are set before start(), so even the first request gets the
    // configured document and is printed.
    server.setAnswer(answer);
    server.setObserver([](const updateserver::Seen& s) {
        std::printf("%s %s -> %d\n", s.method.c_str(), s.path.c_str(), s.status);
        // The text is empty when the path or method was refused, since no decoding is tried then;
        // only the status line is printed. Passing it through "%s" keeps percent signs in a
        // request from being read as format codes.
        if (!s.decoded.empty()) std::printf("%s", s.decoded.c_str());
        std::fflush(stdout);
    });
    if (!server.start(port)) {
        std::fprintf(stderr, "updateserver: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("update service stand-in on http://127.0.0.1:%d%s\n", server.port(), settings::kUpdatePath);
    // Shows the document after all merging. The format has no newline because FastWriter ends its
    // text with one.
    std::printf("game document: %s", Json::FastWriter().write(answer.data).c_str());
    std::fflush(stdout);
    tools::waitForStopSignal();
    server.stop();
    return 0;
}
