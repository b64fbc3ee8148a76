// Sections: Module state, in one place; Random draws; Files; Wire protocol: 32-bit big-endian
//  length, then that many bytes; The refresh.

#include "online/DownloadClient.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "GameSettings.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/platform/Socket.h"

namespace {

// ---------------------------------------------------------------------------
// Module state, in one place. Everything but the published records and the
// thread control is written on the engine thread before a refresh starts; the
// refresh works on its own copy (RefreshJob).

struct ModuleState {
    int nType = 4;
    int nCategory = 1;
    char szMoreFileName[32] = {};
    char szGameCode[48] = {};
    std::string strWriteDir;
    std::string strInfoFile;
    std::string strTimeFile;
    char szToday[9] = {};
    char szData[9] = {};
    char szFileVer[9] = {};
    bool mustDownload = false;

    // Published list: guarded by mutexLock.
    std::mutex mutexLock;
    int nCount = 0;
    std::vector<_DLInfo> dlInfo;

    // Server and refresh-thread control.
    std::string host = settings::kDownloadHost;
    int port = settings::kDownloadPort;
    int timeoutMs = 5000;

    std::mutex threadLock;          // guards thread
    std::thread* thread = nullptr;  // joined by More_CloseDLSvr, at the latest when the process ends
    std::atomic<bool> running{false};
    std::atomic<bool> stop{false};
    std::mutex socketLock;  // guards socket against close/shutdown races
    int socket = -1;
};

ModuleState g_more;

constexpr int kLineLimit = 128;  // a line is read with this limit: at most 127 characters
constexpr int kRecvBufferSize = 10240;
constexpr size_t kMaxRequestPath = 59;
constexpr size_t kMaxIconName = 15;
constexpr size_t kMaxData = sizeof(_DLInfo::szData) - 1;
// Largest answers taken: a longer one is refused before any of it is read.
constexpr int32_t kMaxListBytes = 1 << 20;
constexpr int32_t kMaxIconBytes = 512 << 10;

// Copies at most size-1 bytes and terminates.
void copyText(char* dst, size_t size, const char* src) {
    std::snprintf(dst, size, "%s", src ? src : "");
}

// ---------------------------------------------------------------------------
// Random draws. The engine thread uses the program's one generator; the
// refresh thread draws the same sequence from a generator of its own, so it
// never races the game's own draws.

using engine::Random48;

// ---------------------------------------------------------------------------
// Files.

bool is_exist_file(const std::string& path) {
    return engine::isRegularFile(path);
}

// Splits a list file's bytes into lines as fgets with a 128-byte buffer does
// (so a longer line comes in pieces of 127 characters), without the line
// terminator.
class ListReader {
public:
    explicit ListReader(const std::vector<uint8_t>& data) : data_(data) {}

    bool next(std::string& line) {
        if (at_ >= data_.size()) return false;
        size_t end = at_;
        while (end < data_.size() && end - at_ < size_t(kLineLimit - 1)) {
            if (data_[end++] == '\n') break;
        }
        const char* text = reinterpret_cast<const char*>(data_.data() + at_);
        line.assign(text, strnlen(text, end - at_));  // a NUL byte ends the line's text, as with any C string
        at_ = end;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        return true;
    }

private:
    const std::vector<uint8_t>& data_;
    size_t at_ = 0;
};

bool isShortLine(const std::string& line) {
    return line.size() < 4;
}

bool isOwnPackageLine(const std::string& line, const char* gameCode) {
    return gameCode[0] != '\0' && line.find(gameCode) != std::string::npos;
}

bool endsWith(const std::string& s, const char* suffix) {
    const size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// An icon name is a plain file name in the writable directory. It may not name
// one of the game's own files there: the save files, lists and stored answers
// all end in ".dat", the key-value store is "UserDefault.kv", and files being
// written carry ".tmp." until they are renamed.
bool isValidIconName(const std::string& name) {
    if (name.empty() || name.size() > kMaxIconName || name == "." || name == "..") return false;
    for (unsigned char c : name) {
        if (c < 32 || c == '/' || c == '\\') return false;
    }
    if (endsWith(name, ".dat") || name.find(".tmp.") != std::string::npos ||
        name.compare(0, std::strlen("UserDefault.kv"), "UserDefault.kv") == 0)
        return false;
    return true;
}

// One entry line split into its fields.
struct Entry {
    std::string iconPath;  // field 1: path on the server, relative to the category folder
    std::string iconName;  // its part after the last '/'
    std::string data;      // field 2 (channel 1: fields 2-5 joined by commas), at most 127 bytes
};

// Every field must be non-empty and followed by a comma.
bool parseEntry(const std::string& line, int type, Entry& out) {
    const int fields = type == 1 ? 5 : 2;
    std::vector<std::string> parts;
    size_t pos = 0;
    for (int i = 0; i < fields; ++i) {
        const size_t comma = line.find(',', pos);
        if (comma == std::string::npos || comma == pos) return false;
        parts.push_back(line.substr(pos, comma - pos));
        pos = comma + 1;
    }
    out.iconPath = parts[0];
    const size_t slash = out.iconPath.rfind('/');
    out.iconName = slash == std::string::npos ? out.iconPath : out.iconPath.substr(slash + 1);
    if (!isValidIconName(out.iconName)) return false;
    out.data = parts[1];
    for (int i = 2; i < fields; ++i) out.data += "," + parts[size_t(i)];
    if (out.data.size() > kMaxData) out.data.resize(kMaxData);
    return true;
}

// A parsed list file.
struct ListFile {
    bool opened = false;
    char version[9] = {};            // first 8 bytes of the header line
    std::vector<std::string> lines;  // entry lines up to the stopping line, own-package lines left out
};

ListFile parseListFile(const std::vector<uint8_t>& data, const char* gameCode) {
    ListFile list;
    list.opened = true;
    ListReader reader(data);
    std::string line;
    if (!reader.next(line)) return list;
    std::strncpy(list.version, line.c_str(), 8);
    list.version[8] = '\0';
    if (isShortLine(line)) return list;
    while (reader.next(line)) {
        if (isShortLine(line)) break;
        if (isOwnPackageLine(line, gameCode)) continue;
        list.lines.push_back(line);
    }
    return list;
}

ListFile readListFile(const std::string& path, const char* gameCode) {
    std::vector<uint8_t> data;
    if (!engine::readWholeFile(path, data)) return {};
    return parseListFile(data, gameCode);
}

// Makes the records of a parsed list, placed in a random order. Fails when an
// entry is malformed or its icon is not in `writeDir` (or, during a refresh,
// about to be written there: `arriving`).
bool insertInfoData(const ListFile& list, const std::string& writeDir, int type, Random48& rng,
                    std::vector<_DLInfo>& out, const engine::AtomicFileBatch* arriving = nullptr) {
    if (!list.opened) return false;
    const int count = int(list.lines.size());

    // slot[i] is where the i-th entry goes.
    rng.seed(long(engine::clock().nowSeconds()));
    const size_t n = static_cast<size_t>(count);
    std::vector<int> pool(n), slot(n);
    for (int i = 0; i < count; ++i) pool[size_t(i)] = i;
    for (int i = 0; i < count; ++i) {
        const size_t at = size_t(rng.next() % (count - i));
        slot[size_t(i)] = pool[at];
        pool.erase(pool.begin() + long(at));
    }

    std::vector<_DLInfo> records(n);
    for (int i = 0; i < count; ++i) {
        Entry e;
        if (!parseEntry(list.lines[size_t(i)], type, e)) return false;
        const std::string icon = writeDir + e.iconName;
        if (!is_exist_file(icon) && !(arriving && arriving->has(icon))) return false;
        _DLInfo& r = records[size_t(slot[size_t(i)])];
        std::memset(&r, 0, sizeof r);
        copyText(r.szFileName, sizeof r.szFileName, e.iconName.c_str());
        copyText(r.szData, sizeof r.szData, e.data.c_str());
    }
    out.swap(records);
    return true;
}

// Reads the first 8 bytes of "contime.dat" into szData; false when there is no such file.
bool date_read() {
    g_more.strTimeFile = g_more.strWriteDir + "contime.dat";
    std::memset(g_more.szData, 0, sizeof g_more.szData);
    std::vector<uint8_t> data;
    if (!engine::readWholeFile(g_more.strTimeFile, data)) return false;
    if (!data.empty()) std::memcpy(g_more.szData, data.data(), std::min(data.size(), size_t(8)));
    return true;
}

bool writeToday(const std::string& timeFile, const char* today) {
    return engine::writeFileAtomic(timeFile, today, std::strlen(today));
}

// ---------------------------------------------------------------------------
// Wire protocol: 32-bit big-endian length, then that many bytes.

int32_t _makeint(const unsigned char b[4]) {
    const uint32_t v =
        (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
    return static_cast<int32_t>(v);
}

bool _send(int sock, const char* data, size_t len) {
    std::vector<char> buf(4 + len);
    const uint32_t n = uint32_t(len);
    buf[0] = char(n >> 24);
    buf[1] = char(n >> 16);
    buf[2] = char(n >> 8);
    buf[3] = char(n);
    std::memcpy(buf.data() + 4, data, len);
    return engine::net::sendAll(sock, buf.data(), buf.size());
}

// Receives one answer into `content`. Succeeds when exactly the announced
// number of bytes arrived; an answer announcing more than `maxBytes` is
// refused before its content is read.
bool _recv(int sock, std::vector<uint8_t>& content, int32_t maxBytes) {
    unsigned char head[4];
    if (!engine::net::recvExactly(sock, head, 4)) return false;
    const int32_t m = _makeint(head);
    if (m <= 0 || m > maxBytes) return false;
    content.resize(size_t(m));
    size_t total = 0;
    while (total < size_t(m)) {
        const size_t chunk = std::min(size_t(m) - total, size_t(kRecvBufferSize));
        const ssize_t r = engine::net::recvSome(sock, content.data() + total, chunk);
        if (r <= 0) return false;
        total += size_t(r);
    }
    // Bytes already waiting before the next request are more than announced.
    return !engine::net::hasWaitingBytes(sock);
}

void setActiveSocket(int sock) {
    std::lock_guard<std::mutex> lock(g_more.socketLock);
    g_more.socket = sock;
}

void closeActiveSocket() {
    std::lock_guard<std::mutex> lock(g_more.socketLock);
    if (g_more.socket >= 0) engine::net::closeSocket(g_more.socket);
    g_more.socket = -1;
}

int connectToServer(const std::string& host, int port, int timeoutMs) {
    const int sock = engine::net::openTcpSocket(timeoutMs);
    if (sock < 0) return -1;
    setActiveSocket(sock);  // a stop closes it, also while connecting
    if (g_more.stop.load() || !engine::net::connectSocket(sock, host, port)) {
        closeActiveSocket();
        return -1;
    }
    return sock;
}

// ---------------------------------------------------------------------------
// The refresh.

struct RefreshJob {
    int type = 4;
    std::string folder;    // "/board/" or "/gamble/"
    std::string listName;  // list file name on the server
    std::string gameCode;
    std::string writeDir, infoFile, timeFile;
    std::string today;
    char fileVer[9] = {};
    bool mustDownload = false;
    std::string host;
    int port = 0;
    int timeoutMs = 5000;
};

void publish(std::vector<_DLInfo>&& records) {
    std::lock_guard<std::mutex> lock(g_more.mutexLock);
    g_more.dlInfo.swap(records);
    g_more.nCount = int(g_more.dlInfo.size());
}

// The new list and the icons it needs arrive in memory and are put in place
// together, each file whole, only when everything arrived and the list loads:
// a refresh that fails anywhere leaves the old list and icons as they were.
void runRefresh(const RefreshJob& job) {
    const int sock = connectToServer(job.host, job.port, job.timeoutMs);
    if (sock < 0) return;

    std::vector<uint8_t> listData;
    const std::string listPath = job.folder + job.listName;
    if (g_more.stop.load() || !_send(sock, listPath.data(), listPath.size()) ||
        !_recv(sock, listData, kMaxListBytes)) {
        return closeActiveSocket();
    }

    const ListFile list = parseListFile(listData, job.gameCode.c_str());
    if (std::strncmp(list.version, job.fileVer, 8) == 0 && !job.mustDownload) {
        // The list is unchanged: only the date is confirmed.
        closeActiveSocket();
        writeToday(job.timeFile, job.today.c_str());
        return;
    }

    // A list without a single record (cut short, empty) never replaces one.
    if (list.lines.empty()) return closeActiveSocket();

    // Every entry is checked before anything is fetched.
    std::vector<Entry> entries(list.lines.size());
    for (size_t i = 0; i < list.lines.size(); ++i) {
        if (!parseEntry(list.lines[i], job.type, entries[i]) ||
            job.folder.size() + entries[i].iconPath.size() > kMaxRequestPath) {
            return closeActiveSocket();
        }
    }
    engine::AtomicFileBatch batch;
    for (const Entry& e : entries) {
        const std::string iconRequest = job.folder + e.iconPath;
        const std::string icon = job.writeDir + e.iconName;
        if (is_exist_file(icon) || batch.has(icon)) continue;
        std::vector<uint8_t> iconData;
        if (g_more.stop.load() || !_send(sock, iconRequest.data(), iconRequest.size()) ||
            !_recv(sock, iconData, kMaxIconBytes) || !batch.add(icon, iconData.data(), iconData.size())) {
            return closeActiveSocket();
        }
    }
    closeActiveSocket();

    // The new list must load before it replaces the old one.
    Random48 rng;
    std::vector<_DLInfo> records;
    if (g_more.stop.load() || !insertInfoData(list, job.writeDir, job.type, rng, records, &batch) ||
        !batch.add(job.infoFile, listData.data(), listData.size()) || !batch.commit()) {
        return;
    }
    publish(std::move(records));
    writeToday(job.timeFile, job.today.c_str());
}

void threadFunc(RefreshJob job) {
    runRefresh(job);
    closeActiveSocket();
    g_more.running.store(false);
}

void joinThreadLocked() {
    if (g_more.thread) {
        if (g_more.thread->joinable()) g_more.thread->join();
        delete g_more.thread;
        g_more.thread = nullptr;
    }
}

const char* listFileName(int type, int region) {
    switch (type) {
        case 1:
            return "info_skdl.dat";
        case 2:
            return "info_kt.dat";
        case 3:
            return "info_lg.dat";
        case 4:
            return region == 1 ? "info_gookr.dat" : "info_gooen.dat";
        case 5:
            return "info_ss.dat";
        case 6:
            return region == 1 ? "info_ioskr.dat" : region == 2 ? "info_iosjp.dat" : "info_iosen.dat";
        default:
            return "";
    }
}

// Destroyed before the module state above (it is defined after it): a refresh
// still running when the process ends is stopped and joined first.
struct ThreadReaper {
    ~ThreadReaper() { More_CloseDLSvr(); }
} g_reaper;

}  // namespace

void More_ConnectDLSvr(const char* gameCode, int type, int category, int region) {
    ModuleState& m = g_more;
    std::lock_guard<std::mutex> threadLock(m.threadLock);
    if (m.running.load()) return;  // at most one refresh at a time
    joinThreadLocked();

    // 1. Channel, category, list name, own package; no records yet.
    m.nType = type;
    m.nCategory = category;
    copyText(m.szMoreFileName, sizeof m.szMoreFileName, listFileName(type, region));
    std::memset(m.szFileVer, 0, sizeof m.szFileVer);
    copyText(m.szGameCode, sizeof m.szGameCode, gameCode);
    publish({});
    m.mustDownload = false;

    if (m.szMoreFileName[0] == '\0') return;  // no list exists for an unknown channel

    // 2. Paths in the writable directory.
    m.strWriteDir = engine::FileUtils::getInstance()->getWritablePath();
    if (m.strWriteDir.empty()) return;  // nowhere to keep the list yet
    m.strInfoFile = m.strWriteDir + m.szMoreFileName;

    // 3. Today as month and day, four digits.
    const engine::LocalDate d = engine::clock().today();
    std::snprintf(m.szToday, sizeof m.szToday, "%.2d%.2d", d.month % 100, d.day % 100);

    // 4-7. Decide whether a refresh is due.
    bool refresh = !date_read();
    if (!refresh) {
        const ListFile stored = readListFile(m.strInfoFile, m.szGameCode);
        std::memcpy(m.szFileVer, stored.version, sizeof m.szFileVer);
        if (!stored.opened || stored.lines.empty()) {
            refresh = true;
        } else {
            Random48& rng = engine::random48();
            std::vector<_DLInfo> records;
            if (!insertInfoData(stored, m.strWriteDir, m.nType, rng, records)) {
                refresh = true;
                m.mustDownload = true;
            } else {
                publish(std::move(records));
                if (std::strncmp(m.szData, m.szToday, 4) != 0) {
                    if (rng.next() % 10 > 2) {
                        writeToday(m.strTimeFile, m.szToday);
                    } else {
                        refresh = true;
                    }
                }
            }
        }
    }
    if (!refresh) return;

    // 8. Start the refresh on its own thread, with its own copy of the state.
    RefreshJob job;
    job.type = m.nType;
    job.folder = m.nCategory == 1 ? "/board/" : "/gamble/";
    job.listName = m.szMoreFileName;
    job.gameCode = m.szGameCode;
    job.writeDir = m.strWriteDir;
    job.infoFile = m.strInfoFile;
    job.timeFile = m.strTimeFile;
    job.today = m.szToday;
    std::memcpy(job.fileVer, m.szFileVer, sizeof job.fileVer);
    job.mustDownload = m.mustDownload;
    job.host = m.host;
    job.port = m.port;
    job.timeoutMs = m.timeoutMs;

    m.stop.store(false);
    m.running.store(true);
    try {
        m.thread = new std::thread(threadFunc, std::move(job));
    } catch (const std::exception&) {
        m.thread = nullptr;
        m.running.store(false);
        ENGINE_LOG_ERROR("Thread Create Failed.");
    }
}

int More_GetDLInfoCount() {
    std::lock_guard<std::mutex> lock(g_more.mutexLock);
    return g_more.nCount;
}

int More_GetDLInfo(_DLInfo* out, int max) {
    if (!out || max <= 0) return 0;
    std::lock_guard<std::mutex> lock(g_more.mutexLock);
    const int n = std::min(max, g_more.nCount);
    std::copy(g_more.dlInfo.begin(), g_more.dlInfo.begin() + n, out);
    return n;
}

void More_CloseDLSvr() {
    {
        std::lock_guard<std::mutex> threadLock(g_more.threadLock);
        g_more.stop.store(true);
        {
            std::lock_guard<std::mutex> lock(g_more.socketLock);
            if (g_more.socket >= 0) engine::net::shutdownSocket(g_more.socket);
        }
        joinThreadLocked();
        g_more.stop.store(false);
    }
    publish({});
}

void More_SetDLServer(const char* host, int port) {
    std::lock_guard<std::mutex> threadLock(g_more.threadLock);
    g_more.host = host ? host : settings::kDownloadHost;
    g_more.port = port;
}

void More_SetDLTimeout(int milliseconds) {
    std::lock_guard<std::mutex> threadLock(g_more.threadLock);
    g_more.timeoutMs = milliseconds > 0 ? milliseconds : 5000;
}

bool More_IsRefreshing() {
    return g_more.running.load();
}

void More_WaitDLSvr() {
    std::lock_guard<std::mutex> threadLock(g_more.threadLock);
    joinThreadLocked();
}
