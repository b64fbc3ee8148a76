#include "engine/platform/UserDefault.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/SaveWriter.h"

namespace engine {
namespace {

const char kHeader[] = "# key-value store v1";
UserDefault* g_instance = nullptr;

bool validKey(const std::string& key) {
    if (key.empty()) return false;
    for (unsigned char c : key)
        if (c < 32 || c == 127) return false;
    return true;
}

// 64 bits on every target: a 32-bit long (armeabi-v7a) would refuse an int
// that does not fit its slot as a damaged file instead of dropping that key.
bool parseInteger(const std::string& s, long long& out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    out = std::strtoll(s.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0';
}

bool parseDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return errno == 0 && end && *end == '\0';
}

// A stored value that parses but does not fit the slot it is read into.
bool fitsInt(double v) {
    return std::isfinite(v) && v >= static_cast<double>(INT_MIN) && v <= static_cast<double>(INT_MAX);
}

// The text rounds to a finite float (strtof reports overflow as infinity).
bool fitsFloat(const std::string& text) {
    return std::isfinite(std::strtof(text.c_str(), nullptr));
}

}  // namespace

UserDefault* UserDefault::getInstance() {
    if (!g_instance) g_instance = new UserDefault();
    return g_instance;
}

void UserDefault::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

UserDefault::UserDefault() : path_(FileUtils::getInstance()->writableFile(fileName())) {
    load();
}

void UserDefault::load() {
    std::vector<uint8_t> data;
    if (!readWholeFile(path_, data)) return;  // no file yet: every key has its default

    std::string text(data.begin(), data.end());
    std::istringstream in(text);
    std::string line;
    std::map<std::string, Entry> parsed;
    bool ok = static_cast<bool>(std::getline(in, line)) && line == kHeader;
    bool ended = false;
    size_t dropped = 0;  // entries that parse but fit no slot
    while (ok && std::getline(in, line)) {
        if (ended) {
            ok = false;  // nothing may follow the end line
            break;
        }
        size_t t1 = line.find('\t');
        size_t t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
        if (t1 == std::string::npos || t2 == std::string::npos) {
            ok = false;
            break;
        }
        std::string type = line.substr(0, t1);
        std::string key = line.substr(t1 + 1, t2 - t1 - 1);
        std::string value = line.substr(t2 + 1);
        if (type == "end") {
            long long count = 0;
            ok = parseInteger(value, count) && count == static_cast<long long>(parsed.size() + dropped);
            ended = true;
            continue;
        }
        long long l = 0;
        double d = 0;
        if (type.size() != 1 || !validKey(key) || (type[0] == 'i' && !parseInteger(value, l)) ||
            (type[0] == 'f' && !parseDouble(value, d)) || (type[0] == 'b' && value != "0" && value != "1") ||
            (type[0] != 'i' && type[0] != 'f' && type[0] != 'b')) {
            ok = false;
            break;
        }
        if ((type[0] == 'i' && (l < INT_MIN || l > INT_MAX)) || (type[0] == 'f' && !fitsFloat(value))) {
            damaged_ = true;  // parses, but no slot can hold it: the key counts as absent
            ++dropped;
            continue;
        }
        parsed[key] = Entry{type[0], value};
    }
    if (ok && ended) {
        values_ = std::move(parsed);
        if (damaged_) keepDamagedCopy();
        return;
    }
    std::string aside = path_ + ".corrupt";
    std::rename(path_.c_str(), aside.c_str());
    log("key-value store unreadable, kept as %s; using defaults", aside.c_str());
}

void UserDefault::keepDamagedCopy() const {
    if (copiedAside_) return;
    copiedAside_ = true;
    std::vector<uint8_t> data;
    std::string aside = path_ + ".corrupt";
    // A copy that cannot be written is logged by the writer; the store goes on.
    if (readWholeFile(path_, data)) (void)writeFileAtomic(aside, std::string(data.begin(), data.end()));
    ENGINE_LOG_WARNING(
        "key-value store holds values that do not fit their slots, kept as %s; those keys use defaults",
        aside.c_str());
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (it->second.type == 'f') {
        // A decimal in an integer slot: only a whole number in range is taken.
        double v = std::strtod(it->second.text.c_str(), nullptr);
        if (!fitsInt(v) || v != std::trunc(v)) {
            keepDamagedCopy();
            return defaultValue;
        }
        return static_cast<int>(v);
    }
    return static_cast<int>(std::strtol(it->second.text.c_str(), nullptr, 10));
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end() || !fitsFloat(it->second.text)) return defaultValue;
    return std::strtof(it->second.text.c_str(), nullptr);
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (it->second.type == 'f') return std::strtod(it->second.text.c_str(), nullptr) != 0.0;
    return std::strtol(it->second.text.c_str(), nullptr, 10) != 0;
}

void UserDefault::set(const std::string& key, char type, std::string text) {
    if (!validKey(key)) {
        ENGINE_LOG_WARNING("key-value store: refused key with control characters");
        return;
    }
    values_[key] = Entry{type, std::move(text)};
}

void UserDefault::setIntegerForKey(const std::string& key, int value) {
    set(key, 'i', std::to_string(value));
}

void UserDefault::setFloatForKey(const std::string& key, float value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(value));
    set(key, 'f', buf);
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    set(key, 'b', value ? "1" : "0");
}

bool UserDefault::flush() {
    std::string out = kHeader;
    out += '\n';
    for (const auto& kv : values_) {
        out += kv.second.type;
        out += '\t';
        out += kv.first;
        out += '\t';
        out += kv.second.text;
        out += '\n';
    }
    out += "end\t\t" + std::to_string(values_.size()) + "\n";
    // Written by the save writer, off this thread.
    saveFileAtomic(path_, out);
    return true;
}

}  // namespace engine
