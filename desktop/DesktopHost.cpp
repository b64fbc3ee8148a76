// Sections: host to game; cloud copy of the race record; game to host; the race service.

#include "DesktopHost.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "GameSettings.h"
#include "engine/platform/EngineThread.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "records/BridgeCodes.h"
#include "records/GameManager.h"
#include "records/JNIType.h"
#include "shell/BridgeReceiver.h"

namespace {

bool parseInt(const std::string& s, int& out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (errno != 0 || !end || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

std::string escape(const std::string& s) {
    std::string out;
    for (char ch : s) {
        switch (ch) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += ch;
        }
    }
    return out;
}

std::string cloudPath() {
    return engine::FileUtils::getInstance()->getWritablePath() + DesktopHost::cloudFileName();
}

}  // namespace

DesktopHost::DesktopHost() : DesktopHost(Options{}) {}

DesktopHost::DesktopHost(Options options)
    : options_(std::move(options)), alive_(std::make_shared<bool>(true)) {
    if (options_.country.empty()) options_.country = countryFromEnvironment();
    if (options_.versionName.empty()) options_.versionName = settings::kVersionName;
    if (!options_.raceHost.empty()) {
        // Lines from the service are host messages ("CODE [ARGS]"), delivered on
        // the next frame; a dropped connection while a race room is open is the
        // host's lost connection.
        raceLink_ = std::make_unique<RaceLink>(
            options_.raceHost, options_.racePort, options_.player,
            [this](const std::string& line) {
                if (line == "ping") {
                    // The service asks for a sign of life (for itself, or for
                    // the opponent's ping): answered from the engine thread, so
                    // that a game that has stopped does not answer.
                    std::weak_ptr<bool> alive = alive_;
                    engine::postToEngineThread([this, alive] {
                        auto a = alive.lock();
                        if (a && *a) toRaceService("pong");
                    });
                    return;
                }
                if (line.compare(0, 8, "refused ") == 0) {
                    engine::log("race link: the race service %s", line.c_str());
                    return;
                }
                fromRaceService(line);
            },
            [this] {
                if (inRoom_.exchange(false)) post({Message::Kind::Code, JNIType::MULTI_DISCONNECT});
            });
    }
}

DesktopHost::~DesktopHost() {
    raceLink_.reset();  // its thread stops before anything it posts through goes
    *alive_ = false;
    uninstall();
    (void)setLogFile("");  // closing cannot fail
}

void DesktopHost::install() {
    setHostBridge(this);
}

void DesktopHost::uninstall() {
    if (hostBridge() == this) setHostBridge(nullptr);
}

bool DesktopHost::setLogFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(logMutex_);
    if (logFile_) std::fclose(logFile_);
    logFile_ = nullptr;
    if (path.empty()) return true;
    logFile_ = std::fopen(path.c_str(), "w");
    if (!logFile_) ENGINE_LOG_ERROR("desktop host: cannot write the bridge log %s", path.c_str());
    return logFile_ != nullptr;
}

void DesktopHost::writeLine(const char* direction, int code, const std::string& args) {
    std::lock_guard<std::mutex> lock(logMutex_);
    if (!logFile_) return;
    if (args.empty())
        std::fprintf(logFile_, "%s %d %s\n", direction, code, bridge::name(code));
    else
        std::fprintf(logFile_, "%s %d %s %s\n", direction, code, bridge::name(code), args.c_str());
    std::fflush(logFile_);
}

std::string DesktopHost::countryFromLocale(const char* locale) {
    std::string s = locale ? locale : "";
    size_t end = s.find_first_of(".@");
    if (end != std::string::npos) s.resize(end);
    size_t us = s.find('_');
    if (us != std::string::npos && s.size() - us - 1 == 2 &&
        std::isalpha(static_cast<unsigned char>(s[us + 1])) &&
        std::isalpha(static_cast<unsigned char>(s[us + 2]))) {
        std::string cc = s.substr(us + 1);
        for (char& ch : cc) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return cc;
    }
    std::string lang = s.substr(0, us);
    if (lang == "ko") return "kr";
    if (lang == "ja") return "jp";
    return "us";
}

std::string DesktopHost::countryFromEnvironment() {
    for (const char* var : {"LC_ALL", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) return countryFromLocale(v);
    }
    return "us";
}

// ---- host to game --------------------------------------------------------

void DesktopHost::post(Message m) {
    std::weak_ptr<bool> alive = alive_;
    engine::postToEngineThread([this, alive, m] {
        auto a = alive.lock();
        if (a && *a) deliver(m);
    });
}

void DesktopHost::postDroppable(Message m) {
    std::weak_ptr<bool> alive = alive_;
    const bool queued = engine::postDroppableToEngineThread([this, alive, m] {
        auto a = alive.lock();
        if (a && *a) deliver(m);
    });
    noteDropped(queued, m.code);
}

void DesktopHost::noteDropped(bool queued, int code) {
    if (!queued) {
        if (dropped_.fetch_add(1) == 0)
            engine::log("desktop host: the game is behind; dropping race messages it cannot use (%d first)",
                        code);
    } else if (const long n = dropped_.exchange(0)) {
        engine::log("desktop host: dropped %ld race messages", n);
    }
}

void DesktopHost::deliver(const Message& m) {
    switch (m.kind) {
        case Message::Kind::Code:
            writeLine("IN", m.code, "");
            bridge_receiver::java2cpp(m.code);
            break;
        case Message::Kind::Int:
            writeLine("IN", m.code, std::to_string(m.a));
            bridge_receiver::java2cppInt(m.code, m.a);
            break;
        case Message::Kind::Int2:
            writeLine("IN", m.code, std::to_string(m.a) + " " + std::to_string(m.b));
            bridge_receiver::java2cppInt2(m.code, m.a, m.b);
            break;
        case Message::Kind::String:
            writeLine("IN", m.code, escape(m.text));
            if (m.code == JNIType::MULTI_INVITED) lastInviter_ = m.text;  // what the invitation popup shows
            bridge_receiver::java2cppString(m.code, m.text.c_str());
            break;
        case Message::Kind::Position:
            writeLine("IN", m.code,
                      std::to_string(m.a) + " " + std::to_string(m.b) + " " + std::to_string(m.c));
            bridge_receiver::java2cppReceivePosition(m.code, m.a, m.b, m.c);
            break;
    }
}

bool DesktopHost::inject(int code, const std::vector<std::string>& args, bool droppable) {
    Message m{Message::Kind::Code, code};
    if (bridge::arrivesAs(code, bridge::STRING)) {
        m.kind = Message::Kind::String;
        for (size_t i = 0; i < args.size(); ++i) m.text += (i ? " " : "") + args[i];
        if (droppable)
            postDroppable(m);
        else
            post(m);
        return true;
    }
    int v[3] = {0, 0, 0};
    if (args.size() > 3) return false;
    for (size_t i = 0; i < args.size(); ++i)
        if (!parseInt(args[i], v[i])) return false;
    static const Message::Kind kinds[] = {Message::Kind::Code, Message::Kind::Int, Message::Kind::Int2,
                                          Message::Kind::Position};
    m.kind = kinds[args.size()];
    m.a = v[0];
    m.b = v[1];
    m.c = v[2];
    if (droppable)
        postDroppable(m);
    else
        post(m);
    return true;
}

bool DesktopHost::injectLine(const std::string& line, bool droppable) {
    std::istringstream in(line);
    std::string codeText;
    int code;
    if (!(in >> codeText) || !parseInt(codeText, code)) return false;
    std::vector<std::string> args;
    if (bridge::arrivesAs(code, bridge::STRING)) {
        std::string rest;
        std::getline(in, rest);
        size_t start = rest.find_first_not_of(" \t");
        if (start != std::string::npos) args.push_back(rest.substr(start));
    } else {
        std::string a;
        while (in >> a) args.push_back(a);
    }
    return inject(code, args, droppable);
}

void DesktopHost::enterBackground() {
    // A race being played is lost on this side by going to the background (the
    // game ends it so on the 16 below): the race service hears of it as given
    // up, so the opponent wins that race and a rematch asked for later is not
    // dropped as one asked during a race that runs on.
    GameManager* gm = GameManager::Instance();
    if (raceLink_ && gm->isNetWork() && gm->isPlaying())
        raceLink_->send(std::to_string(JNIType::MULTI_GIVE_UP));
    post({Message::Kind::Code, JNIType::APP_PAUSE});
}
void DesktopHost::enterForeground() {
    post({Message::Kind::Code, JNIType::APP_RESUME});
}

// ---- cloud copy of the race record --------------------------------------

void DesktopHost::saveCloud(int wins, int losses) {
    std::string text = std::to_string(wins) + " " + std::to_string(losses) + "\n";
    (void)engine::writeFileAtomic(cloudPath(), text);  // a failure is logged by the writer
}

bool DesktopHost::loadCloud(int& wins, int& losses) const {
    std::vector<uint8_t> data;
    if (!engine::readWholeFile(cloudPath(), data)) return false;
    std::istringstream in(std::string(data.begin(), data.end()));
    std::string w, l;
    return static_cast<bool>(in >> w >> l) && parseInt(w, wins) && parseInt(l, losses);
}

// ---- game to host --------------------------------------------------------

void DesktopHost::cpp2java(int code) {
    writeLine("OUT", code, "");
    answer(code, bridge::CODE, {});
}

void DesktopHost::cpp2javaInteger(int code, int value) {
    const std::string args = std::to_string(value);
    writeLine("OUT", code, args);
    answer(code, bridge::INT, {value, 0, args, ""});
}

void DesktopHost::cpp2javaInteger2(int code, int a, int b) {
    const std::string args = std::to_string(a) + " " + std::to_string(b);
    writeLine("OUT", code, args);
    answer(code, bridge::INT2, {a, b, args, ""});
}

void DesktopHost::cpp2javaString(int code, const char* text) {
    const std::string t = text ? text : "";
    writeLine("OUT", code, escape(t));
    answer(code, bridge::STRING, {0, 0, escape(t), t});
}

void DesktopHost::cpp2javaSendPosition(int code, int x, int y, int direction) {
    const std::string args = std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(direction);
    writeLine("OUT", code, args);
    answer(code, bridge::POSITION, {x, y, args, ""});
}

// What the phone's host would do, by the answer column of the code's row. A
// code the game does not send with this carrier is only written to the log.
void DesktopHost::answer(int code, bridge::Form form, const Outgoing& m) {
    const bridge::CodeInfo* row = bridge::find(code);
    if (!row || (row->out & form) == 0) return;
    using bridge::DesktopAnswer;
    switch (row->answer) {
        case DesktopAnswer::None:
        case DesktopAnswer::Record:
            break;  // announcements of a play: the bridge log line is all
        case DesktopAnswer::Log: {
            std::string line = row->answerLine;
            const size_t at = line.find("%s");
            if (at != std::string::npos) line.replace(at, 2, m.text);
            engine::log("desktop host: %s", line.c_str());
            break;
        }
        case DesktopAnswer::Confirm:
            post({Message::Kind::Code, code});  // the service accepted it
            break;
        case DesktopAnswer::ConfirmCount:
            if (m.a >= 1000) post({Message::Kind::Code, code});
            break;
        case DesktopAnswer::SignIn: {
            signedIn_ = true;
            post({Message::Kind::Code, JNIType::GPLUS_LOGIN_SUCCESS});
            int wins, losses;
            if (loadCloud(wins, losses))
                post({Message::Kind::Int2, JNIType::CLOUD_LOAD_RECORD, wins, losses});
            break;
        }
        case DesktopAnswer::SignOut:
            signedIn_ = false;
            post({Message::Kind::Code, JNIType::GPLUS_LOGOUT});
            break;
        case DesktopAnswer::SocialSignIn:
            socialSignedIn_ = true;
            post({Message::Kind::Code, JNIType::FACEBOOK_LOGGED_IN});
            break;
        case DesktopAnswer::SocialSignOut:
            socialSignedIn_ = false;
            post({Message::Kind::Code, JNIType::FACEBOOK_LOGGED_OUT});
            break;
        case DesktopAnswer::RaceRequest:
            // A rematch too: the service takes its level from the record sent first.
            raceRequest(code);
            break;
        case DesktopAnswer::LeaveRoom:
            inRoom_ = false;
            raceAsked_ = false;
            toRaceService(std::to_string(code));
            break;
        case DesktopAnswer::RaceMessage:
            toRaceService(std::to_string(code) + (m.args.empty() ? "" : " " + m.args));
            break;
        case DesktopAnswer::RaceMap:
            darkRace_ = code == JNIType::MULTI_DARK_MAP;
            toRaceService(std::to_string(code));
            break;
        case DesktopAnswer::Country:
            // Answered before the call returns: the launch reads it right away.
            writeLine("IN", JNIType::MY_COUNTRY, escape(options_.country));
            bridge_receiver::java2cppString(JNIType::MY_COUNTRY, options_.country.c_str());
            break;
        case DesktopAnswer::Version: {
            Message reply{Message::Kind::String, JNIType::VERSION_NAME};
            reply.text = options_.versionName;
            post(reply);
            break;
        }
        case DesktopAnswer::TimeBoard:
            timeBoard_ = m.a;
            break;
        case DesktopAnswer::DarkBoard:
            darkBoard_ = m.a;
            break;
        case DesktopAnswer::CloudSave:
            saveCloud(m.a, m.b);
            break;
    }
}

// ---- the race service ----------------------------------------------------

bool DesktopHost::toRaceService(const std::string& line) {
    return raceLink_ && raceLink_->send(line);
}

void DesktopHost::raceRequest(int code) {
    // What the phone's service knows of the player: the level the game drew
    // for the race, the record and the country.
    const std::string info = "info " + std::to_string(bridge_receiver::java2cppGetMapLevel()) + " " +
                             std::to_string(bridge_receiver::java2cppGetWinCount()) + " " +
                             std::to_string(bridge_receiver::java2cppGetLoseCount()) + " " + options_.country;
    std::string request = std::to_string(code);
    if (code == JNIType::MULTI_INVITE) request += " " + options_.inviteFriend;
    // The invitation accepted is the one the popup shows: the last one delivered.
    if (code == JNIType::MULTI_ACCEPT_INVITATION && !lastInviter_.empty()) request += " " + lastInviter_;
    // A race start (9) is taken from the service only after one was asked for
    // (marked before asking: the answer can beat the return of the send).
    const bool asks = code != JNIType::MULTI_INVITATIONS;
    if (asks) raceAsked_ = true;
    if (toRaceService(info) && toRaceService(request)) return;
    if (asks) raceAsked_ = false;
    if (code == JNIType::MULTI_REMATCH) return;  // the room is gone with the service
    engine::log("desktop host: no race service reachable (%s maze asked)", darkRace_ ? "dark" : "normal");
    post({Message::Kind::Code, JNIType::GPLUS_TOUCH_ENABLE});
}

namespace {

// What a race service may tell the game; anything else from it (a record, a
// sign-in state, achievements, a pause) is not its to say.
bool raceServiceSpeaks(int code) {
    switch (code) {
        case JNIType::MULTI_START_GAME:
        case JNIType::MULTI_RECEIVE_POSITION:
        case JNIType::MULTI_ENEMY_LEFT:
        case JNIType::MULTI_FINISH_GAME:
        case JNIType::MULTI_START_AT_FINISH:
        case JNIType::MULTI_START_AT_START:
        case JNIType::MULTI_WIN:
        case JNIType::MULTI_ENEMY_WIN_COUNT:
        case JNIType::MULTI_ENEMY_LOSE_COUNT:
        case JNIType::MULTI_ENEMY_NAME:
        case JNIType::MULTI_ENEMY_COUNTRY:
        case JNIType::MULTI_INVITED:
        case JNIType::MULTI_PING:
        case JNIType::GPLUS_TOUCH_ENABLE:
        case JNIType::MULTI_DARK_MAP:
            return true;
        default:
            return false;
    }
}

// The start and the end of a race, and what is announced with the start,
// are never dropped; positions, ping answers, invitations and button states
// are, when the game falls behind.
bool mayDrop(int code) {
    return code == JNIType::MULTI_RECEIVE_POSITION || code == JNIType::MULTI_PING ||
           code == JNIType::MULTI_INVITED || code == JNIType::GPLUS_TOUCH_ENABLE;
}

}  // namespace

// On the link's thread: one line from the race service.
void DesktopHost::fromRaceService(const std::string& line) {
    if (line == "ping") {
        // The service asks for a sign of life (for itself, or for the
        // opponent's ping): answered from the engine thread, so that a game
        // that has stopped does not answer.
        std::weak_ptr<bool> alive = alive_;
        noteDropped(engine::postDroppableToEngineThread([this, alive] {
                        auto a = alive.lock();
                        if (a && *a) toRaceService("pong");
                    }),
                    JNIType::MULTI_PING);
        return;
    }
    if (line.compare(0, 8, "refused ") == 0) {
        engine::log("race link: the race service %s", line.c_str());
        return;
    }
    // Split by hand: positions can come by the million.
    std::vector<std::string> words;
    for (size_t at = 0; at < line.size() && words.size() < 5;) {
        const size_t start = line.find_first_not_of(" \t", at);
        if (start == std::string::npos) break;
        const size_t end = std::min(line.find_first_of(" \t", start), line.size());
        words.push_back(line.substr(start, end - start));
        at = end;
    }
    int code = 0;
    if (words.empty() || !parseInt(words[0], code) || !raceServiceSpeaks(code)) {
        engine::log("race link: not a race service message, dropped: %s", line.c_str());
        return;
    }
    if (code == JNIType::MULTI_START_GAME && !raceAsked_.exchange(false)) {
        engine::log("race link: a race start nobody asked for, dropped: %s", line.c_str());
        return;
    }
    if (code == JNIType::MULTI_RECEIVE_POSITION) {
        // Positions are states: only the latest one waits for the engine
        // thread, however fast they come.
        int x = 0, y = 0, d = 0;
        if (words.size() != 4 || !parseInt(words[1], x) || !parseInt(words[2], y) || !parseInt(words[3], d)) {
            engine::log("race link: not a host message: %s", line.c_str());
            return;
        }
        std::lock_guard<std::mutex> lock(positionMutex_);
        latestPosition_[0] = x;
        latestPosition_[1] = y;
        latestPosition_[2] = d;
        if (positionPending_) return;
        positionPending_ = true;
        std::weak_ptr<bool> alive = alive_;
        const bool queued = engine::postDroppableToEngineThread([this, alive] {
            auto live = alive.lock();
            if (!live || !*live) return;
            Message m{Message::Kind::Position, JNIType::MULTI_RECEIVE_POSITION};
            {
                std::lock_guard<std::mutex> lock(positionMutex_);
                positionPending_ = false;
                m.a = latestPosition_[0];
                m.b = latestPosition_[1];
                m.c = latestPosition_[2];
            }
            deliver(m);
        });
        if (!queued) positionPending_ = false;
        noteDropped(queued, code);
        return;
    }
    if (code == JNIType::MULTI_START_GAME) inRoom_ = true;
    if (code == JNIType::MULTI_ENEMY_LEFT) inRoom_ = false;
    if (!injectLine(line, mayDrop(code))) engine::log("race link: not a host message: %s", line.c_str());
}
