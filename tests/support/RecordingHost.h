#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "Classes/shell/HostBridge.h"

namespace testing_support {

// An in-process host that records every bridge message the game sends.
// Installed for its lifetime (tests that use it link the game library).
//
//   RecordingHost host;
//   ... play ...
//   EXPECT_TRUE(host.sent(69));
//   EXPECT_EQ(host.codes(), (std::vector<int>{67, 96, 64}));
class RecordingHost : public HostBridge {
public:
    struct Message {
        int code = 0;
        std::vector<int> ints;  // integer arguments, in order
        std::string text;       // the string argument of cpp2javaString
    };

    RecordingHost() { setHostBridge(this); }
    ~RecordingHost() override {
        if (hostBridge() == this) setHostBridge(nullptr);
    }
    RecordingHost(const RecordingHost&) = delete;
    RecordingHost& operator=(const RecordingHost&) = delete;

    void cpp2java(int code) override { messages.push_back({code, {}, {}}); }
    void cpp2javaInteger(int code, int value) override { messages.push_back({code, {value}, {}}); }
    void cpp2javaInteger2(int code, int a, int b) override { messages.push_back({code, {a, b}, {}}); }
    void cpp2javaString(int code, const char* text) override {
        messages.push_back({code, {}, text ? text : ""});
    }
    void cpp2javaSendPosition(int code, int x, int y, int direction) override {
        messages.push_back({code, {x, y, direction}, {}});
    }

    std::vector<int> codes() const {
        std::vector<int> out;
        for (const auto& m : messages) out.push_back(m.code);
        return out;
    }
    bool sent(int code) const { return count(code) > 0; }
    int count(int code) const {
        return static_cast<int>(std::count_if(messages.begin(), messages.end(),
                                              [&](const Message& m) { return m.code == code; }));
    }
    void clear() { messages.clear(); }

    std::vector<Message> messages;
};

}  // namespace testing_support
