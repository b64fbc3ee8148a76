#pragma once

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "RaceLink.h"
#include "records/BridgeCodes.h"
#include "shell/HostBridge.h"

// The desktop stand-in for the Android host. It answers what the game asks the
// way the phone's host would: the country at once (the launch reads it right
// after asking), everything else on the next frame through the engine thread
// queue. Sign-in always succeeds, every achievement is confirmed, the race
// record's cloud copy is a file in the writable directory, the social network
// signs in and out; ads, store pages and sharing are only logged. Races go to
// the race service (tools/raceserver) when one is given: its messages reach the
// game through the bridge on the engine thread, between frames, as the phone
// host's do. Without one, race requests only re-enable the buttons.
//
// What it does with each outgoing code is the answer column of the bridge
// table (records/JNIType.h).
//
// Every message in either direction can be written to a log file, one line
// each: "OUT <code> <name> [args]" for game to host, "IN <code> <name> [args]"
// for host to game (strings written as they are, with \\, \n, \r and \t
// escaped; the name is "?" for a code nobody uses).
using desktop::RaceLink;

class DesktopHost : public HostBridge {
public:
    struct Options {
        std::string country;                   // two lower-case letters; empty: from LC_ALL / LANG
        std::string versionName;               // empty: the build's version name
        std::string raceHost = std::string();  // race service; empty: none
        int racePort = 0;
        std::string player = "PLAYER";             // the name the race service announces
        std::string inviteFriend = std::string();  // whom an invitation (7) goes to
    };

    DesktopHost();
    explicit DesktopHost(Options options);
    ~DesktopHost() override;
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    // Makes this the game's host (setHostBridge) / stops being it.
    void install();
    void uninstall();

    // Starts writing every message to `path` (truncated); "" stops. False when
    // the file cannot be opened.
    [[nodiscard]] bool setLogFile(const std::string& path);

    // A message from the host, delivered on the next frame. The carrier follows
    // the code: codes the host sends as a string take the arguments as one; other
    // codes take 0 to 3 integers (code alone, one integer, two integers, or a
    // position x y direction). False (nothing sent) when the arguments do not fit.
    // `droppable`: the message may be dropped (with a log line) while the
    // engine thread is too far behind to use it.
    bool inject(int code, const std::vector<std::string>& args, bool droppable = false);
    // The same from one text line "CODE [ARGS]" (the runner's "host" script line).
    bool injectLine(const std::string& line, bool droppable = false);

    // The window went to the background / came back: the host's 16 / 17.
    void enterBackground();
    void enterForeground();

    // The race service's connection (null without one).
    RaceLink* raceLink() const { return raceLink_.get(); }

    // Country code of a locale string such as "ko_KR.UTF-8" ("kr"); "us" when
    // it names none.
    static std::string countryFromLocale(const char* locale);
    static std::string countryFromEnvironment();
    // Name of the cloud copy of the race record in the writable directory.
    static const char* cloudFileName() { return "desktop_cloud_record.txt"; }

    const std::string& country() const { return options_.country; }
    bool isSignedIn() const { return signedIn_; }
    bool isSocialSignedIn() const { return socialSignedIn_; }
    bool wantsDarkRace() const { return darkRace_; }
    int lastTimeAttackBoard() const { return timeBoard_; }
    int lastDarkModeBoard() const { return darkBoard_; }

    // HostBridge: messages from the game.
    void cpp2java(int code) override;
    void cpp2javaInteger(int code, int value) override;
    void cpp2javaInteger2(int code, int a, int b) override;
    void cpp2javaString(int code, const char* text) override;
    void cpp2javaSendPosition(int code, int x, int y, int direction) override;

private:
    struct Message {
        enum class Kind { Code, Int, Int2, String, Position };
        Message(Kind k, int cd, int x = 0, int y = 0, int z = 0) : kind(k), code(cd), a(x), b(y), c(z) {}
        Kind kind;
        int code;
        int a, b, c;
        std::string text;
    };
    // An outgoing message's values: integers, the logged arguments, the text.
    struct Outgoing {
        int a = 0, b = 0;
        std::string args;
        std::string text;
    };
    void answer(int code, bridge::Form form, const Outgoing& m);
    void post(Message m);
    // Posts a message the game can do without when it is behind (dropped then, with a log line).
    void postDroppable(Message m);
    void noteDropped(bool queued, int code);
    // A line from the race service (link thread): passed on when it is one a
    // race service may say.
    void fromRaceService(const std::string& line);
    void deliver(const Message& m);
    void writeLine(const char* direction, int code, const std::string& args);
    void saveCloud(int wins, int losses);
    bool loadCloud(int& wins, int& losses) const;
    // Forwards a race message to the service; false when there is none.
    bool toRaceService(const std::string& line);
    void raceRequest(int code);

    Options options_;
    std::shared_ptr<bool> alive_;  // posted answers check it before touching this
    std::mutex logMutex_;
    FILE* logFile_ = nullptr;
    bool signedIn_ = false;
    bool socialSignedIn_ = false;
    bool darkRace_ = false;
    int timeBoard_ = -1;
    int darkBoard_ = -1;
    // A race room is open (the service started a race and nobody left it): a
    // lost service is then the host's lost connection (77). Link thread and
    // engine thread both write it.
    std::atomic<bool> inRoom_{false};
    // A race was asked for (6, 7, 76, 22) and its start (9) has not come yet.
    std::atomic<bool> raceAsked_{false};
    // The latest position from the service, waiting for the engine thread.
    std::mutex positionMutex_;
    int latestPosition_[3] = {0, 0, 0};
    bool positionPending_ = false;
    std::atomic<long> dropped_{0};        // messages dropped since the last one that went through
    std::string lastInviter_;             // the last invitation delivered (engine thread)
    std::unique_ptr<RaceLink> raceLink_;  // last: its thread posts through the members above
};
