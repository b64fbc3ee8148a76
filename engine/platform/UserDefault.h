#pragma once

#include <map>
#include <string>

namespace engine {

// The key-value store: integers, floats and booleans by key, kept in memory and
// written to "UserDefault.kv" in the writable directory by flush().
//
// The file is read on first use. flush() has it replaced atomically, so a crash
// leaves the previous contents. A file that cannot be parsed is renamed to
// "UserDefault.kv.corrupt", a line is logged, and the store starts empty (every
// get returns its default). A value that parses but does not fit the slot it is
// read into (an integer beyond int, a float beyond float, NaN or infinity, a
// decimal read as an integer) counts as absent; the file is then copied to
// "UserDefault.kv.corrupt" and a line is logged, the other keys keep their values.
class UserDefault {
public:
    static UserDefault* getInstance();
    // Forgets the loaded state; the next getInstance() reads the file again
    // (tests use this after changing the writable directory).
    static void destroyInstance();

    int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f) const;
    bool getBoolForKey(const std::string& key, bool defaultValue = false) const;
    bool hasKey(const std::string& key) const { return values_.count(key) != 0; }

    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setBoolForKey(const std::string& key, bool value);

    // Hands every value to the save writer (engine/platform/SaveWriter.h),
    // which writes the file off this thread; always true (a failed write is
    // logged by the writer and counted by failedSaves()).
    bool flush();

    const std::string& getFilePath() const { return path_; }
    static const char* fileName() { return "UserDefault.kv"; }

private:
    struct Entry {
        char type;  // 'i', 'f' or 'b'
        std::string text;
    };
    UserDefault();
    void load();
    void set(const std::string& key, char type, std::string text);
    // Copies the file beside as ".corrupt" and logs, once per load.
    void keepDamagedCopy() const;

    std::string path_;
    std::map<std::string, Entry> values_;
    bool damaged_ = false;
    mutable bool copiedAside_ = false;
};

}  // namespace engine
