// The bridge code table walked row by row: every code the host sends has a
// handler in the receiver, every code the game sends has an answer at the
// desktop host, and the bridge log names each code beside its number.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "../records/RecordsFixture.h"
#include "DesktopHost.h"
#include "records/BridgeCodes.h"
#include "shell/BridgeReceiver.h"

namespace {

// The order matters: the desktop host test pairs each entry with the argument text at the same
// index of kArgs. The forms are bit flags, tested against a row's in and out masks; NONE is no
// carrier and stays out.
const bridge::Form kForms[] = {bridge::CODE, bridge::INT, bridge::INT2, bridge::STRING, bridge::POSITION};

const char* formName(bridge::Form f) {
    switch (f) {
        case bridge::CODE:
            return "code";
        case bridge::INT:
            return "Int";
        case bridge::INT2:
            return "Int2";
        case bridge::STRING:
            return "String";
        case bridge::POSITION:
            return "Position";
        case bridge::NONE:
            break;
    }
    return "none";
}

// Lets a range-for walk the table in place. The loop variables refer to the table's own rows, so
// their addresses can be compared with what find() returns.
struct Rows {
    const bridge::CodeInfo* begin() const { return bridge::codes(); }
    const bridge::CodeInfo* end() const { return bridge::codes() + bridge::codeCount(); }
};
Rows rows() {
    return {};
}

TEST(BridgeCodes, RowsAreInCodeOrderWithOneNameEachAndTheUnusedCodesLeftOut) {
    std::set<std::string> names;
    // One below the lowest code, so that a first row with code 0 passes the strict comparison.
    int last = -1;
    for (const bridge::CodeInfo& c : rows()) {
        EXPECT_GT(c.code, last) << c.name;
        last = c.code;
        EXPECT_TRUE(names.insert(c.name).second) << c.name;
        // Compares addresses: the lookup has to return this very row, not an equal copy.
        EXPECT_EQ(bridge::find(c.code), &c) << c.name;
        EXPECT_NE(c.out | c.in, 0u) << c.name << " travels nowhere";
    }
    // 87 rows.
    EXPECT_EQ(bridge::codeCount(), 112u - 25u);  // 0 to 111 without the 25 unused codes
    // 112 and -1 lie just outside the table's range; the others are gaps within it.
    for (int unused : {18, 21, 25, 26, 52, 57, 63, 65, 80, 87, 95, 100, 112, -1}) {
        EXPECT_EQ(bridge::find(unused), nullptr) << unused;
        EXPECT_STREQ(bridge::name(unused), "?");
    }
    // The enumeration is the table's.
    EXPECT_EQ(JNIType::MULTI_DARK_MAP, 111);
    EXPECT_STREQ(bridge::name(JNIType::GPLUS_LOGIN), "GPLUS_LOGIN");
    EXPECT_STREQ(bridge::name(JNIType::ACHI_1000WIN), "ACHI_1000WIN");
}

TEST(BridgeCodes, AchievementsAreTheCodesTheHostConfirms) {
    int count = 0;
    for (const bridge::CodeInfo& c : rows()) {
        if (!c.achievement) continue;
        ++count;
        // Equality, not a mask test: a confirmation comes as a bare code and in no other form.
        EXPECT_EQ(c.in, unsigned(bridge::CODE)) << c.name;
        EXPECT_TRUE(c.answer == bridge::DesktopAnswer::Confirm ||
                    c.answer == bridge::DesktopAnswer::ConfirmCount)
            << c.name;
    }
    // 22 codes from 30 to 51 and 6 from 102 to 107. The checks below probe the edges of these
    // runs: 29, 52 and 108 are just outside.
    EXPECT_EQ(count, 28);
    EXPECT_TRUE(bridge::isAchievement(30));
    EXPECT_TRUE(bridge::isAchievement(51));
    EXPECT_TRUE(bridge::isAchievement(107));
    EXPECT_FALSE(bridge::isAchievement(29));
    EXPECT_FALSE(bridge::isAchievement(52));
    EXPECT_FALSE(bridge::isAchievement(108));
}

// Checks both directions, so a handler added without its table row fails just as a row without its
// handler does. The second loop runs from -1 to 255, past both ends of the table, to find handlers
// for codes that have no row at all.
TEST(BridgeCodes, EveryIncomingCodeHasAHandlerAndEveryHandlerAnIncomingRow) {
    for (const bridge::CodeInfo& c : rows())
        for (bridge::Form f : kForms)
            if (c.in & f) {
                EXPECT_TRUE(bridge_receiver::handles(c.code, f)) << c.name << " as " << formName(f);
            }
    // No handler waits for a code the table does not say the host sends that way.
    for (int code = -1; code < 256; ++code)
        for (bridge::Form f : kForms)
            if (bridge_receiver::handles(code, f)) {
                EXPECT_TRUE(bridge::arrivesAs(code, f)) << code << " as " << formName(f);
            }
}

TEST(BridgeCodes, OnlyOutgoingCodesHaveADesktopAnswerAndEveryOneHasOne) {
    for (const bridge::CodeInfo& c : rows()) {
        // Holds both ways: a row that is never sent must have no answer, and a row that is sent
        // must have one. The next check ties the log text to the Log answer in the same manner.
        EXPECT_EQ(c.out != 0, c.answer != bridge::DesktopAnswer::None) << c.name;
        EXPECT_EQ(c.answer == bridge::DesktopAnswer::Log, c.answerLine[0] != '\0') << c.name;
    }
}

// Each outgoing row sent by the game through the desktop host with each of
// its carriers: one bridge log line with the number and the name, and a
// logging answer's line in the log.
class BridgeCodesAtTheDesktopHost : public RecordsTest {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        desktop.install();
    }
    void TearDown() override {
        // Reverse order of SetUp: the desktop host is taken out while the base fixture still
        // stands.
        desktop.uninstall();
        RecordsTest::TearDown();
    }
    // The payloads here are spelled out again in kArgs of the test below; change both together.
    void send(int code, bridge::Form f) {
        switch (f) {
            case bridge::CODE:
                desktop.cpp2java(code);
                break;
            case bridge::INT:
                desktop.cpp2javaInteger(code, 5);
                break;
            case bridge::INT2:
                desktop.cpp2javaInteger2(code, 5, 6);
                break;
            case bridge::STRING:
                desktop.cpp2javaString(code, "text");
                break;
            case bridge::POSITION:
                desktop.cpp2javaSendPosition(code, 1, 2, 3);
                break;
            case bridge::NONE:
                break;
        }
    }
    DesktopHost desktop{DesktopHost::Options{"kr", "3.1.4"}};
};

TEST_F(BridgeCodesAtTheDesktopHost, EveryOutgoingCodeIsAnsweredOrLogged) {
    const std::string logPath = dir.file("bridge.log");
    ASSERT_TRUE(desktop.setLogFile(logPath));
    // Argument text by index of kForms, with the leading space included: a bare code adds nothing,
    // INT2 adds " 5 6".
    static const char* const kArgs[] = {"", " 5", " 5 6", " text", " 1 2 3"};
    for (const bridge::CodeInfo& c : rows()) {
        for (size_t i = 0; i < std::size(kForms); ++i) {
            const bridge::Form f = kForms[i];
            if (!(c.out & f)) continue;
            // Emptied before each send, so the count further down covers this send alone.
            logLines.clear();
            send(c.code, f);
            // Runs what the send may have posted before the results are checked.
            engine::runPostedTasks();
            // The log is switched off for reading and set again at the end of the round. Since
            // just the first line is read, the test counts on setLogFile starting the file afresh;
            // otherwise an earlier send's line would be compared.
            EXPECT_TRUE(desktop.setLogFile(""));
            std::ifstream in(logPath);
            std::string first;
            std::getline(in, first);
            EXPECT_EQ(first, "OUT " + std::to_string(c.code) + " " + c.name + kArgs[i]) << formName(f);
            if (c.answer == bridge::DesktopAnswer::Log) {
                std::string line = std::string("desktop host: ") + c.answerLine;
                const size_t at = line.find("%s");
                // The placeholder takes "text", the payload of the STRING form, so a line
                // containing %s matches when the row is sent as a string.
                if (at != std::string::npos) line.replace(at, 2, "text");
                // Exactly one: a missing line and a doubled one both fail.
                EXPECT_EQ(std::count(logLines.begin(), logLines.end(), line), 1) << c.name;
            }
            ASSERT_TRUE(desktop.setLogFile(logPath));
        }
    }
}

}  // namespace
