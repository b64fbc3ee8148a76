#pragma once

#include <json/json.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "tools/common/LoopbackListener.h"

namespace updateserver {

// What the stand-in answers to a valid request.
struct Answer {
    std::string result = "MD_0000";
    std::string notice = "";              // the "kr" text inside "noti_txt"
    Json::Value data{Json::objectValue};  // the game document: "version", "aid", "subversion", ...
    // When set, sent as the "game_var" text instead of {"data": data} (for
    // testing clients against documents that are empty, too long or not JSON).
    bool useRawGameVar = false;
    std::string rawGameVar;
    // When set, sent as the response body instead of the coded answer (for
    // testing clients against bodies that do not decode).
    bool useRawBody = false;
    std::string rawBody;
};

// The coded response body for an answer: the JSON object with "result",
// "noti_txt" and "game_var" (whose text holds {"data": ...}), encrypted and base64.
std::string encodeAnswer(const Answer& answer);

// One request as the stand-in saw it.
struct Seen {
    std::string method, path, body;
    std::string decoded;  // the decrypted JSON text ("" when it did not decode)
    int status = 0;       // what was answered
};

// A minimal HTTP/1.1 server on 127.0.0.1 standing in for the update and notice
// service: a POST to `path` whose body decodes to JSON is answered with the
// configured, coded answer; an undecodable body gets 400, another path 404,
// another method 405. One request per connection, served in turn.
class UpdateServer {
public:
    explicit UpdateServer(std::string path);
    ~UpdateServer();
    UpdateServer(const UpdateServer&) = delete;
    UpdateServer& operator=(const UpdateServer&) = delete;

    bool start(int port = 0);  // 0 picks a free port
    void stop();
    int port() const { return listener_.port(); }

    void setAnswer(const Answer& answer);
    void setObserver(std::function<void(const Seen&)> observer);
    std::vector<Seen> seen() const;

private:
    void serve(int client);

    std::string path_;
    tools::LoopbackListener listener_;
    mutable std::mutex mutex_;
    Answer answer_;
    std::function<void(const Seen&)> observer_;
    std::vector<Seen> seen_;
};

}  // namespace updateserver
