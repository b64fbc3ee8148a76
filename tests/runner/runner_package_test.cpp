// The whole game played from the content package (an APK built from assets/
// by scripts/make-package.sh), as a phone reads it, against the same script
// played from the folder: the launch to the main menu, the stage list, stage 1
// walked to its result. Every dump and screenshot must be the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "tests/runner/RunnerProcess.h"
#include "tests/support/TempDir.h"

namespace {

using runner_process::readFile;
using runner_process::runRunner;

// Every dump and every screenshot. Both runs start the game's clock at the
// same second (--clock), so the draws that follow it (the main menu's banner)
// are the same too.
const char* const kCaptures[] = {"intro.json", "menu.json",   "menu.png",  "list.json",
                                 "play.png",   "result.json", "result.png"};
const char* const kClock = "1800000000";

std::string launchAndStageOne(const std::string& d) {
    return "frames 1\ndump " + d + "intro.json\n" +
           "wait 3.0\nframes 1\n"
           "tap 290 45\nframes 2\n"   // help pages: to the main menu
           "tap 240 100\nframes 2\n"  // the first day's gift
           "dump " +
           d + "menu.json\nshot " + d + "menu.png\n" +
           "tap 130 460\nframes 3\n"  // stage mode
           "dump " +
           d + "list.json\n" +
           "tap 60 70\n"  // stage 1
           "until play 10\nshot " +
           d + "play.png\n" +
           "walk\nuntil result 60\nframes 30\n"
           "dump " +
           d + "result.json\nshot " + d + "result.png\nquit\n";
}

class RunnerPackageTest : public ::testing::Test {
protected:
    int run(const std::string& name, std::vector<std::string> content) {
        const std::string d = dir(name);
        EXPECT_TRUE(engine::makeDirectories(d));
        EXPECT_TRUE(engine::writeFileAtomic(d + "script.txt", launchAndStageOne(d)));
        // The online services at a port where nobody answers, so that neither
        // run gets a cross-promotion list the other lacks.
        std::vector<std::string> args = {
            "--headless",        "--fixed-dt", "--clock",  kClock,           "--language",      "en",
            "--data-dir",        d + "data",   "--script", d + "script.txt", "--update-server", "127.0.0.1:9",
            "--download-server", "127.0.0.1:9"};
        args.insert(args.end(), content.begin(), content.end());
        return runRunner(args, d + "log.txt");
    }
    std::string dir(const std::string& name) { return tmp_.file(name + "/"); }
    testing_support::TempDir tmp_;
};

TEST_F(RunnerPackageTest, GamePlayedFromThePackageLooksAsFromTheFolder) {
    ASSERT_EQ(run("folder", {"--assets", testing_support::assetsDir()}), 0)
        << readFile(dir("folder") + "log.txt");
    ASSERT_EQ(run("package", {"--package", CONTENT_PACKAGE}), 0) << readFile(dir("package") + "log.txt");
    for (const char* file : kCaptures) {
        SCOPED_TRACE(file);
        const std::string a = readFile(dir("folder") + file), b = readFile(dir("package") + file);
        ASSERT_FALSE(a.empty()) << "not written";
        size_t at = 0;
        while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
        EXPECT_TRUE(a == b) << "differs between the folder and the package at byte " << at << ":\n"
                            << a.substr(at > 200 ? at - 200 : 0, 400) << "\n-- against --\n"
                            << b.substr(at > 200 ? at - 200 : 0, 400);
    }
    EXPECT_NE(readFile(dir("package") + "menu.json").find("mainmenu/en/mainmenu_stage.png"),
              std::string::npos);
    // It is the package that was read, and everything was found in it.
    const std::string log = readFile(dir("package") + "log.txt");
    EXPECT_NE(log.find(std::string("runner: content from ") + CONTENT_PACKAGE + "!/assets/"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(std::string("path : ") + CONTENT_PACKAGE + "!/assets/leveldata/level001.dat"),
              std::string::npos)
        << log;
    for (const char* bad : {"not found", "cannot", "gave up waiting", "off the route"})
        EXPECT_EQ(log.find(bad), std::string::npos) << bad << " in\n" << log;
    // The stage was cleared and graded, and saved in the data folder.
    EXPECT_NE(readFile(dir("package") + "result.json").find("ingame/stageclear.png"), std::string::npos);
    const std::string grades = readFile(dir("package") + "data/leveldata.dat");
    ASSERT_EQ(grades.size(), 1000u);
    EXPECT_GE(grades[1], 1);
}

TEST_F(RunnerPackageTest, PackageThatCannotBeOpenedEndsTheRunnerWithOneLine) {
    const std::string whole = readFile(CONTENT_PACKAGE);
    ASSERT_GT(whole.size(), 100000u);
    const std::string truncated = tmp_.file("truncated.apk");
    ASSERT_TRUE(engine::writeFileAtomic(truncated, whole.substr(0, whole.size() - 100)));
    struct Case {
        const char* name;
        std::string package;
    } cases[] = {{"missing", tmp_.file("none.apk")}, {"truncated", truncated}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.name, {"--package", c.package}), 1);  // an exit, not a signal
        const std::string log = readFile(dir(c.name) + "log.txt");
        EXPECT_NE(log.find("package: cannot open " + c.package), std::string::npos) << log;
    }
}

}  // namespace
