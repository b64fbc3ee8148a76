// The desktop stand-in for the host, driven through the game's own senders.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "../records/RecordsFixture.h"
#include "DesktopHost.h"
#include "GameSettings.h"
#include "shell/BridgeReceiver.h"
#include "shell/JNIManager.h"
#include "tools/raceserver/RaceServer.h"

namespace {

// Sends messages through the game's own JNIManager calls to an installed DesktopHost and checks
// what comes back in the game's records. Answers such as sign-in or the version wait in the engine
// thread's queue until engine::runPostedTasks, so the tests look at the state on both sides of
// that call; the country is set before the sender returns. The race tests add a RaceServer on
// loopback and install a second host linked to it. Its messages arrive while the test thread
// sleeps, so those tests poll with runTasksUntil instead of running the queue once.
class DesktopHostTest : public RecordsTest {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        desktop.install();
        // As the main menu's start does: network play on (the play scene is left out).
        game_flow::setStartRacePlay([this] {
            GameManager::Instance()->setNetWork(true);
            // Counting stands in for opening a scene: a race start shows up here without any play
            // running, so a test that needs a running play calls gm->resetGame itself.
            ++raceStarts;
        });
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: the host goes while the records it answers into
        // are still set up.
        desktop.uninstall();
        RecordsTest::TearDown();
    }
    std::vector<std::string> logFileLines(const std::string& path) {
        // A file that can't be opened gives an empty list, the same as an empty file. The tests
        // assert setLogFile first, so an empty result there means that nothing was logged.
        std::ifstream in(path);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    DesktopHost desktop{DesktopHost::Options{"kr", "3.1.4"}};
    JNIManager* jm = JNIManager::Instance();
    int raceStarts = 0;
};

TEST_F(DesktopHostTest, CountryIsAnsweredInsideTheCallVersionOnTheNextFrame) {
    jm->cpp2java(JNIType::MY_COUNTRY);
    EXPECT_STREQ(gm->getMyCountry(), "kr");
    jm->cpp2java(JNIType::VERSION_NAME);
    // Still empty because the host has only queued the version. If it were set inside the call, as
    // the country is, 3.1.4 would already be here.
    EXPECT_STREQ(gm->getVersionName(), "");
    engine::runPostedTasks();
    EXPECT_STREQ(gm->getVersionName(), "3.1.4");
}

TEST_F(DesktopHostTest, DefaultVersionIsTheBuildsAndCountryComesFromTheLocale) {
    desktop.uninstall();
    // The locale is set just long enough for the constructor of plain to read it. By the time the
    // country is asked for, LC_ALL is gone again, so jp shows that the host took its country when
    // it was built and not at the question.
    setenv("LC_ALL", "ja_JP.UTF-8", 1);
    DesktopHost plain;
    unsetenv("LC_ALL");
    plain.install();
    jm->cpp2java(JNIType::MY_COUNTRY);
    jm->cpp2java(JNIType::VERSION_NAME);
    engine::runPostedTasks();
    EXPECT_STREQ(gm->getMyCountry(), "jp");
    // The game keeps at most the first nine characters of the version, so the expected text is cut
    // the same way; a shorter version name passes through substr whole.
    EXPECT_STREQ(gm->getVersionName(), std::string(settings::kVersionName).substr(0, 9).c_str());
    plain.uninstall();
}

TEST_F(DesktopHostTest, CountryFromLocale) {
    struct Case {
        const char* locale;
        const char* want;
    };
    // A two-letter region wins and comes out in lower case, with any encoding or @ suffix dropped:
    // fr_FR.UTF-8@euro gives fr. With no region the language can still decide, as ko gives kr and
    // ja.UTF-8 gives jp. What fits neither way falls back to us: the C and POSIX locales, an empty
    // or null name, a region of three letters (de_DEU) or one with a digit (pt_B1).
    const Case cases[] = {{"ko_KR.UTF-8", "kr"},
                          {"ja_JP", "jp"},
                          {"fr_FR.UTF-8@euro", "fr"},
                          {"en_US", "us"},
                          {"C", "us"},
                          {"POSIX", "us"},
                          {"", "us"},
                          {nullptr, "us"},
                          {"ko", "kr"},
                          {"ja.UTF-8", "jp"},
                          {"de_DEU", "us"},
                          {"pt_B1", "us"}};
    for (const Case& c : cases)
        EXPECT_EQ(DesktopHost::countryFromLocale(c.locale), c.want) << (c.locale ? c.locale : "(null)");
}

TEST_F(DesktopHostTest, SignInAndOut) {
    jm->cpp2java(JNIType::GPLUS_LOGIN);
    EXPECT_FALSE(pi->isLoginGPlus());  // not inside the call
    engine::runPostedTasks();
    EXPECT_TRUE(pi->isLoginGPlus());
    EXPECT_TRUE(hasLog("GPlus login success"));
    jm->cpp2java(JNIType::GPLUS_LOGOUT);
    engine::runPostedTasks();
    EXPECT_FALSE(pi->isLoginGPlus());
    EXPECT_FALSE(desktop.isSignedIn());
}

TEST_F(DesktopHostTest, AchievementsAreConfirmedAndNotSentAgain) {
    pi->setClearLevel(3);
    pi->sendAllAchievement();
    engine::runPostedTasks();
    EXPECT_TRUE(pi->isCompleted(0));
    EXPECT_TRUE(pi->isCompleted(1));
    EXPECT_FALSE(pi->isCompleted(2));

    // The log is opened only after the first round was confirmed, so it holds nothing but the
    // second sendAllAchievement. An empty file then proves that confirmed achievements are not
    // sent again.
    ASSERT_TRUE(desktop.setLogFile(dir.file("bridge.log")));
    pi->sendAllAchievement();
    engine::runPostedTasks();
    EXPECT_TRUE(logFileLines(dir.file("bridge.log")).empty());

    // The counting achievement is confirmed when the count reaches 1000.
    pi->loadCloud(998, 0);
    // 998 loaded wins and this one make 999, one short, so the achievement must stay open; the
    // next win makes 1000 and the host's confirmation closes it.
    pi->win();
    engine::runPostedTasks();
    EXPECT_FALSE(pi->isCompleted(PlayerInfo::kWinCountAchievement));
    pi->win();
    engine::runPostedTasks();
    EXPECT_TRUE(pi->isCompleted(PlayerInfo::kWinCountAchievement));
}

TEST_F(DesktopHostTest, CloudCopyOfTheRaceRecord) {
    pi->win();
    pi->win();
    pi->lose();
    std::vector<uint8_t> data;
    ASSERT_TRUE(engine::readWholeFile(dir.file(DesktopHost::cloudFileName()), data));
    EXPECT_EQ(std::string(data.begin(), data.end()), "2 1\n");

    // A new install signs in and gets the cloud counts back.
    pi->resetToInitialValues();
    // The reset has put the counts back but left the cloud file alone, so the 2 and 1 below can
    // only come from the host's answer to this sign-in.
    jm->cpp2java(JNIType::GPLUS_LOGIN);
    engine::runPostedTasks();
    EXPECT_EQ(pi->getWinCount(), 2);
    EXPECT_EQ(pi->getLoseCount(), 1);
}

TEST_F(DesktopHostTest, SocialNetworkAndRaceButtons) {
    jm->cpp2java(JNIType::FACEBOOK_LOGIN);
    engine::runPostedTasks();
    EXPECT_TRUE(pi->isLoginFacebook());
    jm->cpp2java(JNIType::FACEBOOK_LOGOUT);
    engine::runPostedTasks();
    EXPECT_FALSE(pi->isLoginFacebook());

    // Switched off first, so that finding it on again below can only be the host's doing. This
    // host has no race service in its options: a quick start gives the buttons back and starts no
    // race.
    gm->setGPlusTouchAble(false);
    jm->cpp2java(JNIType::MULTI_DARK_MAP);
    jm->cpp2java(JNIType::MULTI_QUICK_START);
    EXPECT_TRUE(desktop.wantsDarkRace());
    engine::runPostedTasks();
    EXPECT_TRUE(gm->isGPlusTouchAble());
    EXPECT_EQ(raceStarts, 0);
}

TEST_F(DesktopHostTest, BackgroundEndsARaceAsLost) {
    gm->setNetWork(true);
    gm->resetGame();
    desktop.enterBackground();
    // Entering the background only queues the pause, so the play still runs here. The loss comes
    // when the game handles the pause during network play, which is why setNetWork and resetGame
    // come first.
    EXPECT_TRUE(gm->isPlaying());
    engine::runPostedTasks();
    EXPECT_TRUE(gm->isPause());
    EXPECT_TRUE(gm->isFinishGame());
    EXPECT_FALSE(gm->isWin());
    desktop.enterForeground();
    engine::runPostedTasks();
    EXPECT_TRUE(hasLog("resume Application on JNIManager"));
}

TEST_F(DesktopHostTest, InjectedMessages) {
    struct Case {
        const char* line;
        bool ok;
    };
    // The flag says whether the line could be read as a message, not what the game does with it.
    // Refused are an empty line, a line that does not start with a number, a word where a number
    // belongs (12 x 1 2), too many numbers (27 1 2 3 4) and a number too large for 32 bits (27
    // 99999999999). A 75 with nothing after it is accepted and carries an empty name, and it
    // stands last so that it overwrites the name the 29 set.
    const Case cases[] = {{"29 Player  Two", true},
                          {"73 jp", true},
                          {"27 15", true},
                          {"28 4", true},
                          {"12 3 4 2", true},
                          {"58 7 8", true},
                          {"19", true},
                          {"9 120", true},
                          {"", false},
                          {"abc", false},
                          {"12 x 1 2", false},
                          {"27 1 2 3 4", false},
                          {"27 99999999999", false},
                          {"75", true}};
    for (const Case& c : cases) EXPECT_EQ(desktop.injectLine(c.line), c.ok) << c.line;
    EXPECT_STREQ(gm->getEnemyName(), "OTHER");  // nothing before the next frame
    engine::runPostedTasks();
    EXPECT_STREQ(gm->getEnemyName(), "");  // the last one: 75 with an empty name
    EXPECT_TRUE(gm->isInvited());
    EXPECT_STREQ(gm->getEnemyCountry(), "jp");
    EXPECT_EQ(gm->getEnemyWinCount(), 15);
    EXPECT_EQ(gm->getEnemyLoseCount(), 4);
    EXPECT_EQ(gm->getEnemyX(), 3);
    EXPECT_EQ(gm->getEnemyY(), 4);
    EXPECT_EQ(gm->getEnemyV(), 2);
    EXPECT_EQ(pi->getWinCount(), 7);
    EXPECT_EQ(pi->getLoseCount(), 8);
    EXPECT_TRUE(gm->getStartFinishPosition());
    EXPECT_EQ(gm->getCurrentLevel(), 120);
    engine::runPostedTasks();  // the race start the 9 scheduled
    EXPECT_EQ(raceStarts, 1);

    // The words of one message are joined with single spaces into one name, so a name split into
    // arguments arrives whole.
    EXPECT_TRUE(desktop.inject(29, {"Name", "with", "spaces"}));
    engine::runPostedTasks();
    EXPECT_STREQ(gm->getEnemyName(), "Name with spaces");
}

TEST_F(DesktopHostTest, LogFileHasEveryMessageBothWays) {
    ASSERT_TRUE(desktop.setLogFile(dir.file("bridge.log")));
    jm->cpp2java(JNIType::MY_COUNTRY);
    jm->cpp2javaInteger(JNIType::LEADERBOARD_TIME_ATTACK, 61500);
    jm->cpp2javaInteger2(JNIType::CLOUD_SAVE_RECORD, 3, 4);
    jm->cpp2javaString(JNIType::OPEN_MARKET, "com.vantrel.tunnelry");
    jm->cpp2javaString(JNIType::OPEN_MARKET, "two\nlines\\");
    jm->cpp2javaSendPosition(JNIType::MULTI_SEND_POSITION, 1, 2, 3);
    jm->cpp2java(JNIType::GPLUS_LOGIN);
    desktop.injectLine("12 5 6 1");
    engine::runPostedTasks();
    // The country's IN line follows its OUT line at once, as it is answered inside the call. The
    // sign-in answers come after the last OUT line, and the cloud record they bring is the 3 4
    // that CLOUD_SAVE_RECORD stored a few lines earlier. A line break is written as a backslash
    // and n, and a backslash is doubled, so that each message keeps to one line of the file.
    EXPECT_EQ(logFileLines(dir.file("bridge.log")),
              (std::vector<std::string>{
                  "OUT 72 MY_COUNTRY", "IN 72 MY_COUNTRY kr", "OUT 97 LEADERBOARD_TIME_ATTACK 61500",
                  "OUT 56 CLOUD_SAVE_RECORD 3 4", "OUT 62 OPEN_MARKET com.vantrel.tunnelry",
                  "OUT 62 OPEN_MARKET two\\nlines\\\\", "OUT 11 MULTI_SEND_POSITION 1 2 3",
                  "OUT 0 GPLUS_LOGIN", "IN 2 GPLUS_LOGIN_SUCCESS", "IN 58 CLOUD_LOAD_RECORD 3 4",
                  "IN 12 MULTI_RECEIVE_POSITION 5 6 1"}));
    EXPECT_EQ(desktop.lastTimeAttackBoard(), 61500);
    EXPECT_FALSE(desktop.setLogFile(dir.file("no/such/dir/bridge.log")));
}

TEST_F(DesktopHostTest, AnswersOfAGoneHostAreDropped) {
    {
        DesktopHost shortLived{DesktopHost::Options{"kr", "1"}};
        shortLived.install();
        jm->cpp2java(JNIType::GPLUS_LOGIN);
    }
    // shortLived was never uninstalled by hand, so its destructor has to take it out of the
    // bridge; the fixture's own host, installed before it, does not come back. The sign-in answer
    // is still queued at this point and must run without reaching the destroyed host.
    EXPECT_EQ(hostBridge(), nullptr);
    engine::runPostedTasks();
    EXPECT_FALSE(pi->isLoginGPlus());
}

// Runs the engine thread's queue until `ready` or `seconds` pass.
bool runTasksUntil(const std::function<bool()>& ready, double seconds = 5) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is asked before the queue runs, so one that already holds leaves the queued
    // messages unrun.
    while (!ready() && std::chrono::steady_clock::now() < until) {
        engine::runPostedTasks();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Asked once more because the last round may have made the condition true just as the time ran
    // out.
    return ready();
}

class DesktopHostRaceTest : public DesktopHostTest {
protected:
    void startService(double botStartDelay = 0.2) {
        raceserver::RaceServer::Options options;
        options.botSpeed = 100;
        options.botDelay = 0;
        options.botStartDelay = botStartDelay;
        options.level = 2;
        const char* assets = std::getenv("GAME_ASSETS_DIR");
        options.assetsDir = assets ? assets : "assets";
        service = std::make_unique<raceserver::RaceServer>(options);
        service->setObserver([this](const std::string& line) {
            // The service reports from outside the test's flow while serviceSaw reads the same
            // list, so both take eventsMutex.
            std::lock_guard<std::mutex> lock(eventsMutex);
            events.push_back(line);
        });
        // Port 0 lets the system choose a free port, which can be read from service->port() only
        // after the start has succeeded.
        ASSERT_TRUE(service->start(0));
        DesktopHost::Options hostOptions{"de", "1"};
        hostOptions.raceHost = "127.0.0.1";
        hostOptions.racePort = service->port();
        hostOptions.player = "Tester";
        racer = std::make_unique<DesktopHost>(hostOptions);
        // From here on the senders reach racer and no longer the fixture's desktop. Its raceHost
        // and racePort are what make a quick start go to the service.
        racer->install();
        ASSERT_TRUE(racer->raceLink()->waitConnected(5));
    }
    void TearDown() override {
        // Both are destroyed by hand while eventsMutex and events still exist. Left to the
        // members' reverse order, the list and its mutex would go first, and the service's
        // observer could still write to them.
        racer.reset();
        service.reset();
        DesktopHostTest::TearDown();
    }
    bool serviceSaw(const std::string& line) {
        std::lock_guard<std::mutex> lock(eventsMutex);
        // Only a whole line counts, so the expected text has to match the service's wording
        // exactly.
        return std::find(events.begin(), events.end(), line) != events.end();
    }
    std::unique_ptr<raceserver::RaceServer> service;
    std::unique_ptr<DesktopHost> racer;
    std::mutex eventsMutex;
    std::vector<std::string> events;
};

// Going to the background loses a running race on this side; the service is
// told, so the opponent wins it there too and the race does not run on.
TEST_F(DesktopHostRaceTest, GoingToTheBackgroundMidRaceGivesTheRaceUpAtTheService) {
    startService(60);  // the robot stands still: only giving up ends this race
    jm->cpp2java(JNIType::MULTI_NORMAL_MAP);
    jm->cpp2java(JNIType::MULTI_QUICK_START);
    // The race must have started at the service before the background can give it up, so this wait
    // can't be left out.
    ASSERT_TRUE(runTasksUntil([&] { return raceStarts == 1; }));
    gm->resetGame();  // the race scene's play runs
    racer->enterBackground();
    ASSERT_TRUE(runTasksUntil([&] { return serviceSaw("won ROBOT lost Tester"); }));
    // The pause (16) reaches the game through the engine thread's queue, which
    // the service can beat: the play ends once the queue has run.
    EXPECT_TRUE(runTasksUntil([&] { return gm->isFinishGame(); }));
    EXPECT_FALSE(gm->isWin());
}

TEST_F(DesktopHostRaceTest, TheServicesMessagesReachTheGameOnTheEngineThread) {
    startService();
    // A level other than the service's 2, so that the change to 2 below shows that the service's
    // level was taken over.
    gm->setCurrentLevel(60);
    jm->cpp2java(JNIType::MULTI_NORMAL_MAP);
    jm->cpp2java(JNIType::MULTI_QUICK_START);
    // Nothing changes until the engine thread runs the queued messages.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(raceStarts, 0);
    EXPECT_EQ(gm->getCurrentLevel(), 60);
    ASSERT_TRUE(runTasksUntil([&] { return raceStarts == 1; }));
    EXPECT_EQ(gm->getCurrentLevel(), 2);
    EXPECT_STREQ(gm->getEnemyName(), "ROBOT");
    EXPECT_STREQ(gm->getEnemyCountry(), "none");
    EXPECT_FALSE(gm->getStartFinishPosition());
    // The robot walks to its goal: its cells come in, then the race is over.
    ASSERT_TRUE(runTasksUntil([&] { return gm->isFinishGame(); }));
    EXPECT_FALSE(gm->isWin());
    EXPECT_GT(gm->getEnemyX() + gm->getEnemyY(), 0);
    // The room is still open (a rematch could follow): losing the service now
    // is a lost connection, and the opponent counts as gone.
    EXPECT_FALSE(gm->isEnemyLeft());
    service->stop();
    EXPECT_TRUE(runTasksUntil([&] { return gm->isEnemyLeft(); }));
}

TEST_F(DesktopHostRaceTest, LosingTheServiceOutsideARaceEndsNoPlay) {
    startService();
    gm->resetGame();  // a stage play runs
    service->stop();
    EXPECT_TRUE(runTasksUntil([&] { return !racer->raceLink()->isConnected(); }));
    // Leaves time for anything the lost link might still queue; without the pause and the run
    // after it, the two checks below could pass merely because a message was late.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    engine::runPostedTasks();
    EXPECT_FALSE(gm->isFinishGame());
    EXPECT_FALSE(gm->isEnemyLeft());
}

// Another player at the service: a bare connection that says its lines.
class Player {
public:
    // All lines go out in one send right after connecting, and no reply is ever read. A failed
    // connection sends nothing, which a test notices when its wait for the invitation runs out.
    Player(int port, const std::string& lines) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(uint16_t(port));
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
            (void)!::send(fd_, lines.data(), lines.size(), MSG_NOSIGNAL);
    }
    // Closing is what makes this player leave, so the object has to live as long as the test needs
    // the player at the service.
    ~Player() { ::close(fd_); }

private:
    int fd_ = -1;
};

// The invitation popup shows the last invitation the game was given; yes
// accepts that one, though a newer one may already be on its way.
TEST_F(DesktopHostRaceTest, AcceptingTakesTheInvitationThePopupShows) {
    startService();
    Player ann(service->port(), "hello Ann\ninfo 60 0 0 kr\n7 Tester\n");
    ASSERT_TRUE(runTasksUntil([&] { return gm->isInvited(); }));
    EXPECT_STREQ(gm->getEnemyName(), "Ann");
    // Cleared so that the check further down can tell that Cid's invitation has not reached the
    // game yet.
    gm->setInvited(false);
    // Cid's invitation reaches the host but not yet the game: the engine
    // thread's queue holds it, unrun.
    Player cid(service->port(), "hello Cid\ninfo 70 0 0 jp\n7 Tester\n");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Two things have to be true: the service has passed the invitation on, and the host has
    // queued something for the engine thread. The loop must not run the queue, or the popup would
    // already show Cid.
    while (!(serviceSaw("Cid invites Tester") && engine::postedTaskCount() > 0) &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(serviceSaw("Cid invites Tester"));
    ASSERT_GT(engine::postedTaskCount(), 0u);
    EXPECT_FALSE(gm->isInvited());
    jm->cpp2java(JNIType::MULTI_NORMAL_MAP);
    jm->cpp2java(JNIType::MULTI_ACCEPT_INVITATION);
    ASSERT_TRUE(runTasksUntil([&] { return raceStarts == 1; }));
    // Ann is the opponent although Cid's invitation was the later one to reach the host. Level 2
    // is the service's own setting, not the 60 or 70 in the players' info lines.
    EXPECT_TRUE(serviceSaw("race Ann vs Tester level 2"));
}

}  // namespace
