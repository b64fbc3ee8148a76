/*
 * Answers HTTP requests on a loopback port with a configurable coded JSON document and keeps a
 * record of what was asked. The listener hands each connected socket to serve(), which reads the
 * head and body, settles the status, builds the body through encodeAnswer(), records the request,
 * tells the observer and only then replies. The answer, the observer and the record are shared
 * between that handler and the owner's calls, so they are touched only under mutex_. The path is
 * fixed at construction and is read without the lock.
 */
#include "tools/updateserver/UpdateServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "engine/platform/Socket.h"
#include "online/CRecInfo.h"

namespace updateserver {

namespace {

// Tested before each further read of up to 4096 bytes, so an unfinished head can grow to 16384 +
// 4096 = 20480 bytes before the connection is given up.
constexpr size_t kMaxHead = 16 * 1024;
constexpr size_t kMaxBody = 1024 * 1024;
// Limits each single wait for data, not the whole request; the time starts again with every read.
constexpr int kIdleMs = 5000;

std::string lower(std::string s) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // bytes above 127 become where char is signed.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::string trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t");
    const size_t e = s.find_last_not_of(" \t\r");
    // For " 12 \r", b is 1 and e is 2, giving "12". For a lone "\r", b is 0 and e is npos, so the
    // length wraps round to 0 and the result is empty as well.
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

using engine::net::sendAll;

const char* reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 413:
            return "Payload Too Large";
        default:
            return "Error";
    }
}

void respond(int fd, int status, const std::string& body) {
    std::string out = "HTTP/1.1 " + std::to_string(status) + " " + reason(status) + "\r\n";
    out += "Content-Type: text/plain\r\n";
    out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += body;
    (void)sendAll(fd, out);  // a client that went away has no answer to miss
}

}  // namespace

// Compact JSON text without the writer's final newline.
std::string compactText(const Json::Value& v) {
    std::string text = Json::FastWriter().write(v);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// A raw body takes precedence over everything else. Otherwise "noti_txt" and "game_var" are JSON
// texts stored as strings, not nested objects, so a reader has to parse twice: data {"version":5}
// becomes the string {"data":{"version":5}} inside the outer document.
std::string encodeAnswer(const Answer& answer) {
    if (answer.useRawBody) return answer.rawBody;
    Json::Value notice(Json::objectValue);
    notice["kr"] = answer.notice;
    Json::Value gameVar(Json::objectValue);
    gameVar["data"] = answer.data;
    Json::Value doc(Json::objectValue);
    doc["result"] = answer.result;
    doc["noti_txt"] = compactText(notice);
    doc["game_var"] = answer.useRawGameVar ? answer.rawGameVar : compactText(gameVar);
    return CRecInfo::makeJsonData(doc);
}

UpdateServer::UpdateServer(std::string path) : path_(std::move(path)) {}

UpdateServer::~UpdateServer() {
    // The listener has to stop before the members go. They are destroyed in reverse order of
    // declaration, so the mutex, answer and record would otherwise be gone while the listener
    // could still call serve().
    stop();
}

bool UpdateServer::start(int port) {
    return listener_.start(port, [this](int client) { serve(client); });
}

void UpdateServer::stop() {
    listener_.stop();
}

void UpdateServer::setAnswer(const Answer& answer) {
    // A request that has already copied the old answer in serve() still gets that one; later
    // requests get the new one.
    std::lock_guard<std::mutex> lock(mutex_);
    answer_ = answer;
}

void UpdateServer::setObserver(std::function<void(const Seen&)> observer) {
    std::lock_guard<std::mutex> lock(mutex_);
    observer_ = std::move(observer);
}

std::vector<Seen> UpdateServer::seen() const {
    // Returns a copy, so the caller can walk it while serve() goes on appending.
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
}

void UpdateServer::serve(int client) {
    // Reads more bytes into `in`; false on close, error, idle time-out or stop.
    std::string in;
    auto readMore = [&]() {
        if (engine::net::waitReadable(client, kIdleMs, listener_.stopFd()) <= 0) return false;
        char buf[4096];
        const ssize_t n = engine::net::recvSome(client, buf, sizeof buf);
        if (n <= 0) return false;
        in.append(buf, size_t(n));
        return true;
    };

    size_t headEnd;
    // The blank line may arrive split over two reads, so the whole buffer is searched again each
    // time. A head that never completes is dropped without a reply and without a record.
    while ((headEnd = in.find("\r\n\r\n")) == std::string::npos) {
        if (in.size() > kMaxHead || !readMore()) return;
    }
    const std::string head = in.substr(0, headEnd);
    // Whatever followed the blank line is already the start of the body and stays in the buffer.
    in.erase(0, headEnd + 4);

    Seen seen;
    const size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const size_t sp1 = requestLine.find(' ');
    const size_t sp2 = requestLine.find(' ', sp1 == std::string::npos ? 0 : sp1 + 1);
    if (sp1 == std::string::npos || sp2 == std::string::npos) return respond(client, 400, "");
    // For "POST /check HTTP/1.1" the spaces are at 4 and 11, so the method is "POST" and the path
    // is the 6 characters from 5, "/check". A query string stays part of the path and counts in
    // the comparison below.
    seen.method = requestLine.substr(0, sp1);
    seen.path = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);

    size_t contentLength = 0;
    bool expectContinue = false;
    size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (pos < head.size()) {
        size_t end = head.find("\r\n", pos);
        if (end == std::string::npos) end = head.size();
        const std::string line = head.substr(pos, end - pos);
        const size_t colon = line.find(':');
        if (colon != std::string::npos) {
            const std::string name = lower(trim(line.substr(0, colon)));
            const std::string value = trim(line.substr(colon + 1));
            if (name == "content-length") {
                char* endp = nullptr;
                const unsigned long long v = std::strtoull(value.c_str(), &endp, 10);
                // strtoull returns its maximum on overflow and wraps "-1" to the same value, so
                // both exceed the limit and are refused before any memory is spent on a body.
                if (value.empty() || *endp != '\0' || v > kMaxBody) return respond(client, 413, "");
                contentLength = size_t(v);
            } else if (name == "expect" && lower(value) == "100-continue") {
                expectContinue = true;
            }
        }
        pos = end + 2;
    }
    // A client that sent this header may hold its body back until it sees the interim reply, so
    // this must come before the loop that waits for the body.
    if (expectContinue && !sendAll(client, "HTTP/1.1 100 Continue\r\n\r\n")) return;
    while (in.size() < contentLength) {
        if (!readMore()) return;
    }
    seen.body = in.substr(0, contentLength);

    Answer answer;
    std::function<void(const Seen&)> observer;
    {
        // Copies are taken so that the lock is not held during encoding or the observer call; an
        // observer can therefore call seen() or setAnswer() without deadlock.
        std::lock_guard<std::mutex> lock(mutex_);
        answer = answer_;
        observer = observer_;
    }

    std::string body;
    // The path is judged before the method, so a GET to another path gets 404, not 405. Only a
    // POST to the right path is decoded.
    if (seen.path != path_) {
        seen.status = 404;
    } else if (seen.method != "POST") {
        seen.status = 405;
    } else {
        seen.decoded = CRecInfo::decriptJsonData(seen.body);
        Json::Value request;
        Json::Reader reader;
        if (seen.decoded.empty() || !reader.parse(seen.decoded, request) || !request.isObject()) {
            seen.status = 400;
        } else {
            seen.status = 200;
            body = encodeAnswer(answer);
        }
    }
    {
        // Recorded before the reply goes out, so a client that has its answer can rely on seen()
        // containing the request. The observer also runs first, and a slow one delays the reply.
        std::lock_guard<std::mutex> lock(mutex_);
        seen_.push_back(seen);
    }
    if (observer) observer(seen);
    respond(client, seen.status, body);
}

}  // namespace updateserver
