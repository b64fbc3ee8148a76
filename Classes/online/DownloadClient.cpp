#include "online/DownloadClient.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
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
// Module state. Everything but the published records is written on the engine
// thread before a refresh starts; the refresh works on its own copy (RefreshJob).

int g_nType = 4;
int g_nCategory = 1;
char g_szMoreFileName[32] = {};
char g_szGameCode[48] = {};
std::string g_strWriteDir;
std::string g_strInfoFile;
std::string g_strInfoTmpFile;
std::string g_strTimeFile;
char g_szToday[9] = {};
char g_szData[9] = {};
char g_szFileVer[9] = {};
bool m_bMustDownload = false;

// Published list: guarded by g_MutexLock.
std::mutex g_MutexLock;
int g_nCount = 0;
std::vector<_DLInfo> g_dlInfo;

// Server and refresh-thread control.
std::string g_host = settings::kDownloadHost;
int g_port = settings::kDownloadPort;
int g_timeoutMs = 5000;

std::mutex g_threadLock;          // guards g_thread
std::thread* g_thread = nullptr;  // joined by More_CloseDLSvr, at the latest when the process ends
std::atomic<bool> g_running{false};
std::atomic<bool> g_stop{false};
std::mutex g_socketLock;  // guards g_socket against close/shutdown races
int g_socket = -1;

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
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Writes a whole file (atomically) or appends to it.
bool file_write(const std::string& path, const void* data, size_t len, bool append) {
    if (!append) return engine::writeFileAtomic(path, data, len);
    FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) return false;
    const bool ok = std::fwrite(data, 1, len, f) == len;
    return (std::fclose(f) == 0) && ok;
}

// Reads lines as fgets with a 128-byte buffer does (so a longer line comes in
// pieces of 127 characters), without the line terminator.
class ListReader {
public:
    explicit ListReader(const std::string& path) : f_(std::fopen(path.c_str(), "rb")) {}
    ~ListReader() {
        if (f_) std::fclose(f_);
    }
    ListReader(const ListReader&) = delete;
    ListReader& operator=(const ListReader&) = delete;

    bool isOpen() const { return f_ != nullptr; }
    bool next(std::string& line) {
        char buf[kLineLimit];
        if (!f_ || !std::fgets(buf, sizeof buf, f_)) return false;
        line.assign(buf);  // a NUL byte ends the line's text, as with any C string
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        return true;
    }

private:
    FILE* f_;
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

ListFile readListFile(const std::string& path, const char* gameCode) {
    ListFile list;
    ListReader reader(path);
    if (!reader.isOpen()) return list;
    list.opened = true;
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

// Number of entries of the list file (-1 when there is none) and its version.
int getLineCount(const std::string& path, char versionOut[9], const char* gameCode) {
    const ListFile list = readListFile(path, gameCode);
    std::memcpy(versionOut, list.version, 9);
    return list.opened ? int(list.lines.size()) : -1;
}

// Parses the list file into records placed in a random order. Fails when an
// entry is malformed or its icon is not in `writeDir`.
bool insertInfoData(const std::string& path, const std::string& writeDir, int type, const char* gameCode,
                    Random48& rng, std::vector<_DLInfo>& out) {
    const ListFile list = readListFile(path, gameCode);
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
        if (!is_exist_file(writeDir + e.iconName)) return false;
        _DLInfo& r = records[size_t(slot[size_t(i)])];
        std::memset(&r, 0, sizeof r);
        copyText(r.szFileName, sizeof r.szFileName, e.iconName.c_str());
        copyText(r.szData, sizeof r.szData, e.data.c_str());
    }
    out.swap(records);
    return true;
}

// Reads the first 8 bytes of "contime.dat" into g_szData; false when there is no such file.
bool date_read() {
    g_strTimeFile = g_strWriteDir + "contime.dat";
    std::memset(g_szData, 0, sizeof g_szData);
    FILE* f = std::fopen(g_strTimeFile.c_str(), "rb");
    if (!f) return false;
    const size_t n = std::fread(g_szData, 1, 8, f);
    g_szData[n] = '\0';
    std::fclose(f);
    return true;
}

bool writeToday(const std::string& timeFile, const char* today) {
    return file_write(timeFile, today, std::strlen(today), false);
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

using engine::net::recvSome;

// Receives one answer into the file at `path` (created). Succeeds when exactly
// the announced number of bytes arrived and was written; an answer announcing
// more than `maxBytes` is refused before its content is read.
bool _recv(int sock, char* buffer, const std::string& path, int32_t maxBytes) {
    unsigned char head[4];
    if (!engine::net::recvExactly(sock, head, 4)) return false;
    const int32_t m = _makeint(head);
    if (m <= 0 || m > maxBytes) return false;

    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = true;
    int64_t total = 0;
    size_t fill = 0;  // bytes of `buffer` in use; it wraps to its start when full
    while (ok && total < m) {
        if (fill == size_t(kRecvBufferSize)) fill = 0;
        const ssize_t r = recvSome(sock, buffer + fill, size_t(kRecvBufferSize) - fill);
        if (r <= 0) {
            ok = false;
            break;
        }
        total += r;
        if (total > m) {
            ok = false;  // more than announced
            break;
        }
        ok = std::fwrite(buffer + fill, 1, size_t(r), f) == size_t(r);
        fill += size_t(r);
    }
    if (ok) {
        // Bytes already waiting before the next request are more than announced.
        char extra;
        const ssize_t r = ::recv(sock, &extra, 1, MSG_PEEK | MSG_DONTWAIT);
        if (r > 0) ok = false;
    }
    ok = (std::fflush(f) == 0) && ok;
    ok = ok && ::fsync(fileno(f)) == 0;
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

void setActiveSocket(int sock) {
    std::lock_guard<std::mutex> lock(g_socketLock);
    g_socket = sock;
}

void closeActiveSocket() {
    std::lock_guard<std::mutex> lock(g_socketLock);
    if (g_socket >= 0) ::close(g_socket);
    g_socket = -1;
}

int connectToServer(const std::string& host, int port, int timeoutMs) {
    const int sock = engine::net::openTcpSocket(timeoutMs);
    if (sock < 0) return -1;
    setActiveSocket(sock);  // a stop closes it, also while connecting
    if (g_stop.load() || !engine::net::connectSocket(sock, host, port)) {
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
    std::string writeDir, infoFile, infoTmpFile, timeFile;
    std::string today;
    char fileVer[9] = {};
    bool mustDownload = false;
    std::string host;
    int port = 0;
    int timeoutMs = 5000;
};

void publish(std::vector<_DLInfo>&& records) {
    std::lock_guard<std::mutex> lock(g_MutexLock);
    g_dlInfo.swap(records);
    g_nCount = int(g_dlInfo.size());
}

void runRefresh(const RefreshJob& job) {
    std::vector<char> buffer(kRecvBufferSize);
    const int sock = connectToServer(job.host, job.port, job.timeoutMs);
    if (sock < 0) return;

    auto fail = [&](const std::string& partial) {
        closeActiveSocket();
        if (!partial.empty()) std::remove(partial.c_str());
    };

    std::remove(job.infoTmpFile.c_str());
    const std::string listPath = job.folder + job.listName;
    if (g_stop.load() || !_send(sock, listPath.data(), listPath.size()) ||
        !_recv(sock, buffer.data(), job.infoTmpFile, kMaxListBytes)) {
        return fail(job.infoTmpFile);
    }

    const ListFile list = readListFile(job.infoTmpFile, job.gameCode.c_str());
    if (std::strncmp(list.version, job.fileVer, 8) == 0 && !job.mustDownload) {
        // The list is unchanged: only the date is confirmed.
        fail(job.infoTmpFile);
        writeToday(job.timeFile, job.today.c_str());
        return;
    }

    // A list without a single record (cut short, empty) never replaces one.
    if (list.lines.empty()) return fail(job.infoTmpFile);

    // Every entry is checked before anything is fetched.
    std::vector<Entry> entries(list.lines.size());
    for (size_t i = 0; i < list.lines.size(); ++i) {
        if (!parseEntry(list.lines[i], job.type, entries[i]) ||
            job.folder.size() + entries[i].iconPath.size() > kMaxRequestPath) {
            return fail(job.infoTmpFile);
        }
    }
    for (const Entry& e : entries) {
        const std::string iconRequest = job.folder + e.iconPath;
        const std::string icon = job.writeDir + e.iconName;
        if (is_exist_file(icon)) continue;
        const std::string partial = icon + "_1";
        std::remove(partial.c_str());
        if (g_stop.load() || !_send(sock, iconRequest.data(), iconRequest.size()) ||
            !_recv(sock, buffer.data(), partial, kMaxIconBytes) ||
            std::rename(partial.c_str(), icon.c_str()) != 0) {
            std::remove(partial.c_str());
            return fail(job.infoTmpFile);
        }
    }
    closeActiveSocket();

    // The new list must load before it replaces the old one.
    Random48 rng;
    std::vector<_DLInfo> records;
    if (g_stop.load() ||
        !insertInfoData(job.infoTmpFile, job.writeDir, job.type, job.gameCode.c_str(), rng, records) ||
        std::rename(job.infoTmpFile.c_str(), job.infoFile.c_str()) != 0) {
        std::remove(job.infoTmpFile.c_str());
        return;
    }
    publish(std::move(records));
    writeToday(job.timeFile, job.today.c_str());
}

void threadFunc(RefreshJob job) {
    runRefresh(job);
    closeActiveSocket();
    g_running.store(false);
}

void joinThreadLocked() {
    if (g_thread) {
        if (g_thread->joinable()) g_thread->join();
        delete g_thread;
        g_thread = nullptr;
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
    std::lock_guard<std::mutex> threadLock(g_threadLock);
    if (g_running.load()) return;  // at most one refresh at a time
    joinThreadLocked();

    // 1. Channel, category, list name, own package; no records yet.
    g_nType = type;
    g_nCategory = category;
    copyText(g_szMoreFileName, sizeof g_szMoreFileName, listFileName(type, region));
    std::memset(g_szFileVer, 0, sizeof g_szFileVer);
    copyText(g_szGameCode, sizeof g_szGameCode, gameCode);
    publish({});
    m_bMustDownload = false;

    if (g_szMoreFileName[0] == '\0') return;  // no list exists for an unknown channel

    // 2. Paths in the writable directory.
    g_strWriteDir = engine::FileUtils::getInstance()->getWritablePath();
    g_strInfoFile = g_strWriteDir + g_szMoreFileName;
    g_strInfoTmpFile = g_strWriteDir + "info_tmp.dat";

    // 3. Today as month and day, four digits.
    const engine::LocalDate d = engine::clock().today();
    std::snprintf(g_szToday, sizeof g_szToday, "%.2d%.2d", d.month % 100, d.day % 100);

    // 4-7. Decide whether a refresh is due.
    bool refresh = !date_read();
    if (!refresh) {
        const int count = getLineCount(g_strInfoFile, g_szFileVer, g_szGameCode);
        if (count < 1) {
            refresh = true;
        } else {
            Random48& rng = engine::random48();
            std::vector<_DLInfo> records;
            if (!insertInfoData(g_strInfoFile, g_strWriteDir, g_nType, g_szGameCode, rng, records)) {
                refresh = true;
                m_bMustDownload = true;
            } else {
                publish(std::move(records));
                if (std::strncmp(g_szData, g_szToday, 4) != 0) {
                    if (rng.next() % 10 > 2) {
                        writeToday(g_strTimeFile, g_szToday);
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
    job.type = g_nType;
    job.folder = g_nCategory == 1 ? "/board/" : "/gamble/";
    job.listName = g_szMoreFileName;
    job.gameCode = g_szGameCode;
    job.writeDir = g_strWriteDir;
    job.infoFile = g_strInfoFile;
    job.infoTmpFile = g_strInfoTmpFile;
    job.timeFile = g_strTimeFile;
    job.today = g_szToday;
    std::memcpy(job.fileVer, g_szFileVer, sizeof job.fileVer);
    job.mustDownload = m_bMustDownload;
    job.host = g_host;
    job.port = g_port;
    job.timeoutMs = g_timeoutMs;

    g_stop.store(false);
    g_running.store(true);
    try {
        g_thread = new std::thread(threadFunc, std::move(job));
    } catch (const std::exception&) {
        g_thread = nullptr;
        g_running.store(false);
        engine::log("Thread Create Failed.");
    }
}

int More_GetDLInfoCount() {
    std::lock_guard<std::mutex> lock(g_MutexLock);
    return g_nCount;
}

int More_GetDLInfo(_DLInfo* out, int max) {
    if (!out || max <= 0) return 0;
    std::lock_guard<std::mutex> lock(g_MutexLock);
    const int n = std::min(max, g_nCount);
    std::copy(g_dlInfo.begin(), g_dlInfo.begin() + n, out);
    return n;
}

void More_CloseDLSvr() {
    {
        std::lock_guard<std::mutex> threadLock(g_threadLock);
        g_stop.store(true);
        {
            std::lock_guard<std::mutex> lock(g_socketLock);
            if (g_socket >= 0) ::shutdown(g_socket, SHUT_RDWR);
        }
        joinThreadLocked();
        g_stop.store(false);
    }
    publish({});
}

void More_SetDLServer(const char* host, int port) {
    std::lock_guard<std::mutex> threadLock(g_threadLock);
    g_host = host ? host : settings::kDownloadHost;
    g_port = port;
}

void More_SetDLTimeout(int milliseconds) {
    std::lock_guard<std::mutex> threadLock(g_threadLock);
    g_timeoutMs = milliseconds > 0 ? milliseconds : 5000;
}

bool More_IsRefreshing() {
    return g_running.load();
}

void More_WaitDLSvr() {
    std::lock_guard<std::mutex> threadLock(g_threadLock);
    joinThreadLocked();
}
