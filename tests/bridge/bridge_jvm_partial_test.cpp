// A host class that lacks some methods: those messages are dropped with
// "func not exist!", the others still arrive, nothing breaks.
#include "../records/RecordsFixture.h"
#include "JvmSupport.h"
#include "proj.android/jni/JniEntryPoints.h"
#include "shell/JNIManager.h"

namespace {

using Strings = std::vector<std::string>;

class PartialHostTest : public RecordsTest {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        env = jvm_support::env();
        ASSERT_NE(env, nullptr);
        // Static because the fixture is built anew for each test, while the VM is handed over once
        // per process.
        static bool loaded = false;
        if (!loaded) {
            loaded = true;
            ASSERT_EQ(JNI_OnLoad(jvm_support::vm(), nullptr), JNI_VERSION_1_4);
        }
        // Empties the host's list, so that a test compares only the messages it sent itself.
        jvm_support::takeReceived(env);
    }
    JNIEnv* env = nullptr;
};

int count(const std::vector<std::string>& lines, const std::string& line) {
    int n = 0;
    for (const auto& l : lines) n += l == line;
    return n;
}

TEST_F(PartialHostTest, MissingMethodsOnlyDropTheirMessages) {
    JNIManager* jm = JNIManager::Instance();
    jm->cpp2javaInteger2(JNIType::CLOUD_SAVE_RECORD, 1, 2);
    jm->cpp2javaSendPosition(JNIType::MULTI_SEND_POSITION, 1, 2, 3);
    // One line for each of the two sends above, whose Java methods this host lacks.
    EXPECT_EQ(count(logLines, "func not exist!"), 2);
    EXPECT_FALSE(env->ExceptionCheck());
    jm->cpp2java(JNIType::PLAY_START);
    jm->cpp2javaInteger(JNIType::LEADERBOARD_DARK_MODE, 5);
    jm->cpp2javaString(JNIType::OPEN_MARKET, "pkg");
    EXPECT_EQ(jvm_support::takeReceived(env), (Strings{"code 96", "int 108 5", "string 62 pkg"}));
    EXPECT_TRUE(host.take().empty());
}

TEST_F(PartialHostTest, ARaceWonStillCountsWhenTheCloudCannotBeReached) {
    PlayerInfo::Instance()->win();
    EXPECT_EQ(jvm_support::takeReceived(env), (Strings{"int 51 1"}));
    // win() sends two messages: the win count arrives, the cloud record finds no method. The
    // reload below shows that the win was recorded all the same.
    EXPECT_EQ(count(logLines, "func not exist!"), 1);
    reloadRecord();
    EXPECT_EQ(PlayerInfo::Instance()->getWinCount(), 1);
}

TEST_F(PartialHostTest, APositionOfAnotherCodeDoesNotLookTheMethodUp) {
    JNIManager::Instance()->cpp2javaSendPosition(JNIType::PLAY_START, 1, 2, 3);
    // The code is checked before the method is looked up, so a wrong code ends the call without a
    // log line, though this host lacks the method too.
    EXPECT_EQ(count(logLines, "func not exist!"), 0);
}

}  // namespace
