// The bridge against a real JVM: the game's senders reach the Java host class,
// and the host's calls of the native methods change the play state and record.
#include <thread>

#include "../records/RecordsFixture.h"
#include "JvmSupport.h"
#include "proj.android/jni/JniEntryPoints.h"
#include "shell/JNIManager.h"

namespace {

using Strings = std::vector<std::string>;

// The natives are registered from this executable (it holds the bridge code)
// and the VM is handed over the way the runtime does when loading the library.
void bindBridgeOnce(JNIEnv* env) {
    // The bindings belong to the Java class and outlive a fixture, so one pass serves all tests of
    // the process.
    static bool done = false;
    if (done) return;
    done = true;
    // Each entry ties a Java name and signature to a C++ function. The signature must match the
    // Java declaration exactly, or RegisterNatives fails. The casts are there because the struct's
    // text fields are not const.
    const JNINativeMethod natives[] = {
        {const_cast<char*>("java2cpp"), const_cast<char*>("(I)V"),
         reinterpret_cast<void*>(Java_com_vantrel_utils_JNIManager_java2cpp)},
        {const_cast<char*>("java2cppInt"), const_cast<char*>("(II)V"),
         reinterpret_cast<void*>(Java_com_vantrel_utils_JNIManager_java2cppInt)},
        {const_cast<char*>("java2cppInt2"), const_cast<char*>("(III)V"),
         reinterpret_cast<void*>(Java_com_vantrel_utils_JNIManager_java2cppInt2)},
        {const_cast<char*>("java2cppString"), const_cast<char*>("(ILjava/lang/String;)V"),
         reinterpret_cast<void*>(Java_com_vantrel_utils_JNIManager_java2cppString)},
        {const_cast<char*>("java2cppReceivePosition"), const_cast<char*>("(IIII)V"),
         reinterpret_cast<void*>(Java_com_vantrel_utils_JNIManager_java2cppReceivePosition)},
        {const_cast<char*>("java2cppGetMapLevel"), const_cast<char*>("()I"),
         reinterpret_cast<void*>(Java_com_vantrel_utils_JNIManager_java2cppGetMapLevel)},
        {const_cast<char*>("java2cppGetWinCount"), const_cast<char*>("()I"),
         reinterpret_cast<void*>(Java_com_vantrel_utils_JNIManager_java2cppGetWinCount)},
        {const_cast<char*>("java2cppGetLoseCount"), const_cast<char*>("()I"),
         reinterpret_cast<void*>(Java_com_vantrel_utils_JNIManager_java2cppGetLoseCount)},
    };
    jclass cls = jvm_support::hostClass(env);
    ASSERT_NE(cls, nullptr);
    // The 8 is the number of entries in the table and must change with it; 0 means that all were
    // bound.
    ASSERT_EQ(env->RegisterNatives(cls, natives, 8), 0);
    env->DeleteLocalRef(cls);
    ASSERT_EQ(JNI_OnLoad(jvm_support::vm(), nullptr), JNI_VERSION_1_4);
}

// Runs each test with an empty list of received messages and a race counter at zero. Calls go both
// ways on the test's own thread, so results can be checked as soon as a call returns, except where
// a task is posted.
class JvmBridgeTest : public RecordsTest {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        env = jvm_support::env();
        ASSERT_NE(env, nullptr);
        bindBridgeOnce(env);
        cls = jvm_support::hostClass(env);
        jvm_support::takeReceived(env);
        // Counts race starts instead of opening a scene. The callback holds this fixture's
        // address, so it must not run after the test has ended.
        game_flow::setStartRacePlay([this] { ++raceStarts; });
    }
    void TearDown() override {
        // TearDown also runs when an assertion stopped SetUp early, and then either pointer may
        // still be null.
        if (env && cls) env->DeleteLocalRef(cls);
        RecordsTest::TearDown();
    }
    Strings received() { return jvm_support::takeReceived(env); }
    jmethodID staticMethod(const char* name, const char* sig) {
        // An unknown name or signature gives a null id and a pending Java exception, which the
        // next line reports.
        jmethodID m = env->GetStaticMethodID(cls, name, sig);
        jvm_support::expectNoException(env);
        return m;
    }
    // Calls a static method of the Java class that is bound to the C++ bridge, so a message
    // crosses the VM as it does from the app. The arguments pass unchecked through the variable
    // list: their number and types must agree with sig.
    void callNative(const char* name, const char* sig, ...) {
        va_list args;
        va_start(args, sig);
        env->CallStaticVoidMethodV(cls, staticMethod(name, sig), args);
        va_end(args);
        jvm_support::expectNoException(env);
    }
    // Sets a switch in the Java host class. The value stays there after the test, so a test that
    // changes one puts it back.
    void setStaticInt(const char* name, int v) {
        env->SetStaticIntField(cls, env->GetStaticFieldID(cls, name, "I"), v);
    }

    JNIEnv* env = nullptr;
    jclass cls = nullptr;
    int raceStarts = 0;
    JNIManager* jm = JNIManager::Instance();
};

TEST_F(JvmBridgeTest, SendersReachTheJavaMethods) {
    jm->cpp2java(JNIType::PLAY_START);
    jm->cpp2javaInteger(JNIType::LEADERBOARD_TIME_ATTACK, 10000);
    jm->cpp2javaInteger2(JNIType::CLOUD_SAVE_RECORD, 3, 4);
    jm->cpp2javaString(JNIType::OPEN_MARKET, "com.vantrel.tunnelry");
    jm->cpp2javaSendPosition(JNIType::MULTI_SEND_POSITION, 5, 6, 4);
    jm->cpp2javaSendPosition(JNIType::MULTI_RECEIVE_POSITION, 5, 6, 4);  // not a position to send
    jm->cpp2javaSendPosition(JNIType::PLAY_START, 1, 1, 1);
    // Seven sends give five lines: the position sender passes on only the code
    // MULTI_SEND_POSITION, so the last two leave nothing.
    EXPECT_EQ(received(), (Strings{"code 96", "int 97 10000", "int2 56 3 4", "string 62 com.vantrel.tunnelry",
                                   "pos 11 5 6 4"}));
    EXPECT_TRUE(host.take().empty());  // the VM is the host now
    EXPECT_TRUE(hasLog("cpp2javaString : 62"));
}

TEST_F(JvmBridgeTest, RecordMessagesGoThroughTheVm) {
    pi->setClearLevel(5);
    pi->win();
    pi->sendAllAchievement();
    // The list is in call order: win() reports the new win count and then the record of 1 win and
    // 0 losses, and the plain codes follow.
    EXPECT_EQ(received(), (Strings{"int 51 1", "int2 56 1 0", "code 30", "code 31", "code 32", "code 47"}));
}

TEST_F(JvmBridgeTest, TextsBecomeProperJavaStrings) {
    // The emoji lies outside the 16-bit range: four bytes in UTF-8, but a surrogate pair in a Java
    // string. JNI's own NewStringUTF expects modified UTF-8, which writes such characters
    // differently, so the text has to be converted first.
    jm->cpp2javaString(JNIType::OPEN_MARKET, u8"김철수 \U0001F600!");
    jstring want = jvm_support::newString(env, u"김철수 \U0001F600!");
    // The comparison is made in Java, on the string the host really got, so no conversion back to
    // C++ can hide a difference.
    jmethodID eq = staticMethod("lastStringEquals", "(Ljava/lang/String;)Z");
    EXPECT_TRUE(env->CallStaticBooleanMethod(cls, eq, want));
    env->DeleteLocalRef(want);

    // Bytes that are not UTF-8 must not upset the VM.
    jm->cpp2javaString(JNIType::OPEN_MARKET,
                       "a\xFF\xC3(b\xED\xA0\x80"
                       "c");
    // Traced: FF can start no character and gives one U+FFFD; C3 lacks its second byte and gives
    // another, while the bracket after it is kept; ED A0 80 would be a lone surrogate and gives a
    // single one for all three bytes. The literal above is split because "\x80c" would be read as
    // one hex escape.
    want = jvm_support::newString(env, u"a\uFFFD\uFFFD(b\uFFFDc");
    EXPECT_TRUE(env->CallStaticBooleanMethod(cls, eq, want));
    env->DeleteLocalRef(want);
    jm->cpp2javaString(JNIType::OPEN_MARKET, "");
    // An empty text is still delivered; the line ends with the space before it.
    EXPECT_EQ(received().back(), "string 62 ");
}

TEST_F(JvmBridgeTest, AThrowingHostMethodOnlyDropsThatMessage) {
    setStaticInt("throwOnCode", JNIType::SHARE);
    jm->cpp2java(JNIType::SHARE);
    // A Java exception left pending would make most later JNI calls on this thread invalid, so the
    // sender has to clear it itself.
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_TRUE(hasLog("host method cpp2java threw; message dropped"));
    jm->cpp2java(JNIType::PLAY_START);
    // The host notes the code before it throws, which is why 74 is in the list too.
    EXPECT_EQ(received(), (Strings{"code 74", "code 96"}));
    // The field is static in the Java class; left set, it would make later tests that send SHARE
    // throw as well.
    setStaticInt("throwOnCode", -1);
}

TEST_F(JvmBridgeTest, SendingFromAnotherThread) {
    // A JNIEnv is valid only on its own thread, so the sender cannot reuse the one this fixture
    // holds and must get one for the new thread.
    std::thread t([this] { jm->cpp2javaInteger(JNIType::LEADERBOARD_DARK_MODE, 77); });
    t.join();
    EXPECT_EQ(received(), (Strings{"int 108 77"}));
}

// Each sending thread the VM did not know is attached for its message and
// detached again when it ends: no Java thread is left behind for it.
TEST_F(JvmBridgeTest, ASendingThreadIsDetachedWhenItEnds) {
    jclass threadClass = env->FindClass("java/lang/Thread");
    ASSERT_NE(threadClass, nullptr);
    // Thread.activeCount() covers the calling thread's group and its subgroups; a thread still
    // attached there would raise it.
    jmethodID activeCount = env->GetStaticMethodID(threadClass, "activeCount", "()I");
    ASSERT_NE(activeCount, nullptr);
    const jint before = env->CallStaticIntMethod(threadClass, activeCount);
    for (int i = 0; i < 3; ++i) {
        std::thread t([this, i] {
            jm->cpp2javaInteger(JNIType::LEADERBOARD_DARK_MODE, i);
            jm->cpp2java(JNIType::SHARE);  // the same thread again: still one attachment
        });
        // The join comes before the count below, so the thread has ended, and its detaching is
        // over, when the VM is asked.
        t.join();
    }
    EXPECT_EQ(env->CallStaticIntMethod(threadClass, activeCount), before);
    EXPECT_EQ(received(), (Strings{"int 108 0", "code 74", "int 108 1", "code 74", "int 108 2", "code 74"}));
    env->DeleteLocalRef(threadClass);
}

TEST_F(JvmBridgeTest, HostAnnouncesARace) {
    jstring name = jvm_support::newString(env, u"Rival");
    jstring country = jvm_support::newString(env, u"jp");
    // In the order the host sends them.
    callNative("java2cpp", "(I)V", JNIType::MULTI_START_AT_FINISH);
    callNative("java2cppString", "(ILjava/lang/String;)V", JNIType::MULTI_ENEMY_NAME, name);
    callNative("java2cppString", "(ILjava/lang/String;)V", JNIType::MULTI_ENEMY_COUNTRY, country);
    callNative("java2cppInt", "(II)V", JNIType::MULTI_ENEMY_WIN_COUNT, 12);
    callNative("java2cppInt", "(II)V", JNIType::MULTI_ENEMY_LOSE_COUNT, 3);
    // Sets the level and posts the start of the race. The start position, sent first, must survive
    // the messages between.
    callNative("java2cppInt", "(II)V", JNIType::MULTI_START_GAME, 140);
    EXPECT_STREQ(gm->getEnemyName(), "Rival");
    EXPECT_STREQ(gm->getEnemyCountry(), "jp");
    EXPECT_EQ(gm->getEnemyWinCount(), 12);
    EXPECT_EQ(gm->getEnemyLoseCount(), 3);
    EXPECT_TRUE(gm->getStartFinishPosition());
    EXPECT_EQ(gm->getCurrentLevel(), 140);
    // The level is already 140, but the start is only queued; it happens once the posted tasks
    // run, and exactly once.
    EXPECT_EQ(raceStarts, 0);
    engine::runPostedTasks();
    EXPECT_EQ(raceStarts, 1);

    // During the race.
    gm->setNetWork(true);
    gm->resetGame();
    // Code 12 carries the opponent's cell and speed: x 7, y 8, v 3.
    callNative("java2cppReceivePosition", "(IIII)V", 12, 7, 8, 3);
    EXPECT_EQ(gm->getEnemyX(), 7);
    EXPECT_EQ(gm->getEnemyY(), 8);
    EXPECT_EQ(gm->getEnemyV(), 3);
    gm->sendPing();
    callNative("java2cpp", "(I)V", 78);
    EXPECT_TRUE(gm->isReceivedPing());
    // This one message both ends the race and makes it a win.
    callNative("java2cpp", "(I)V", 24);
    EXPECT_TRUE(gm->isWin());
    EXPECT_TRUE(gm->isFinishGame());
    env->DeleteLocalRef(name);
    env->DeleteLocalRef(country);
}

TEST_F(JvmBridgeTest, HostReportsChangeTheRecord) {
    callNative("java2cpp", "(I)V", 2);
    EXPECT_TRUE(pi->isLoginGPlus());
    callNative("java2cpp", "(I)V", 1);
    EXPECT_FALSE(pi->isLoginGPlus());
    callNative("java2cpp", "(I)V", 59);
    EXPECT_TRUE(pi->isLoginFacebook());
    callNative("java2cpp", "(I)V", 105);
    EXPECT_TRUE(pi->isCompleted(25));
    callNative("java2cppInt2", "(III)V", 58, 9, 4);
    // A lower pair must not pull the record down: after 9 and 4, the report of 2 and 2 changes
    // neither count.
    callNative("java2cppInt2", "(III)V", 58, 2, 2);

    auto counts =
        static_cast<jintArray>(env->CallStaticObjectMethod(cls, staticMethod("readCounts", "()[I")));
    jint c[3];
    // The array holds level, wins and losses, in that order, copied out so that the reference can
    // be dropped.
    env->GetIntArrayRegion(counts, 0, 3, c);
    EXPECT_EQ(c[0], gm->getCurrentLevel());
    EXPECT_EQ(c[1], 9);
    EXPECT_EQ(c[2], 4);
    env->DeleteLocalRef(counts);

    std::string before = gm->getEnemyName();
    callNative("java2cpp", "(I)V", 57);  // not a code
    // 58 has a meaning only in the call with two numbers; sent with one it is ignored, and the
    // wins stay at 9.
    callNative("java2cppInt", "(II)V", 58, 1);
    EXPECT_EQ(pi->getWinCount(), 9);
    // The return value is the number of tasks run: none of these reports may have queued anything.
    EXPECT_TRUE(engine::runPostedTasks() == 0);
}

TEST_F(JvmBridgeTest, LongAndUnusualHostStrings) {
    struct Case {
        int code;
        std::u16string text;
        // A plain function pointer, so the lambdas in the table capture nothing and reach the
        // state through GameManager::Instance().
        const char* (*get)();
        std::string want;
    };
    // The limits count UTF-8 bytes, and a cut never splits a character: 19 for names, 4 for
    // countries, 9 for the version. Four emoji take 16 bytes and a fifth would need 20; the second
    // character of the country would need 6. A NUL inside the text is dropped, and a lone
    // surrogate becomes U+FFFD.
    const Case cases[] = {
        {29, u"abcdefghijklmnopqrstuvwxy", [] { return GameManager::Instance()->getEnemyName(); },
         "abcdefghijklmnopqrs"},
        {29, u"김철수김철수김철수김철수", [] { return GameManager::Instance()->getEnemyName(); },
         u8"김철수김철수"},  // 18 of 19 bytes: the 7th character would not fit
        {29, u"\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600",
         [] { return GameManager::Instance()->getEnemyName(); },
         u8"\U0001F600\U0001F600\U0001F600\U0001F600"},
        {29, std::u16string(u"ab\0cd", 5), [] { return GameManager::Instance()->getEnemyName(); }, "abcd"},
        {29, u"x\xD800y", [] { return GameManager::Instance()->getEnemyName(); }, u8"x\uFFFDy"},
        {72, u"korea", [] { return GameManager::Instance()->getMyCountry(); }, "kore"},
        {73, u"日本", [] { return GameManager::Instance()->getEnemyCountry(); }, u8"日"},
        {79, u"10.20.30.40", [] { return GameManager::Instance()->getVersionName(); }, "10.20.30."},
    };
    for (const Case& c : cases) {
        jstring s = jvm_support::newString(env, c.text);
        callNative("java2cppString", "(ILjava/lang/String;)V", c.code, s);
        env->DeleteLocalRef(s);
        // Wrapped in std::string so that the texts are compared, not the pointers.
        EXPECT_EQ(std::string(c.get()), c.want) << "code " << c.code;
    }
    jstring invite = jvm_support::newString(env, u"Friend");
    callNative("java2cppString", "(ILjava/lang/String;)V", 75, invite);
    env->DeleteLocalRef(invite);
    EXPECT_STREQ(gm->getEnemyName(), "Friend");
    EXPECT_TRUE(gm->isInvited());
    // A null Java string counts as an empty text: it clears the name instead of leaving "Friend"
    // in place.
    callNative("java2cppString", "(ILjava/lang/String;)V", 75, nullptr);
    EXPECT_STREQ(gm->getEnemyName(), "");
}

}  // namespace
