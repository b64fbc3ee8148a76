/*
 * Checks how a list of command-line words becomes a RunnerOptions, by calling parseRunnerOptions
 * and reading back its result, the options and the error text. Accepted lists are compared field
 * by field, including the values left when a flag is absent. Refused lists need just a false
 * result and a non-empty error. Some cases hand in an options object that an earlier call filled,
 * so they also pin that a call starts again from the defaults. The path cases depend on the
 * working directory of the test process.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "RunnerOptions.h"

using desktop::parseRunnerOptions;
using desktop::RunnerOptions;

TEST(RunnerOptionsTest, ParsesTheDevelopmentOptions) {
    RunnerOptions o;
    std::string err;
    // A flag may take a different number of words depending on its value: "--play stage" is
    // followed by a level, here 7, while "--play timeattack" further down stands without one.
    // "--stats" and "--script" are here to be parsed among the others; their fields are not read
    // back.
    ASSERT_TRUE(
        parseRunnerOptions({"--headless", "--fixed-dt",   "--size",  "720x1280",        "--data-dir",
                            "/tmp/d",     "--language",   "jp",      "--country",       "kr",
                            "--script",   "s.txt",        "--stats", "--play",          "stage",
                            "7",          "--bridge-log", "b.log",   "--update-server", "127.0.0.1:18080"},
                           o, err))
        << err;
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.fixedDt);
    EXPECT_EQ(o.width, 720);
    EXPECT_EQ(o.height, 1280);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.language, "jp");
    EXPECT_EQ(o.country, "kr");
    EXPECT_EQ(o.playMode, "stage");
    EXPECT_EQ(o.playLevel, 7);
    EXPECT_EQ(o.bridgeLog, "b.log");
    EXPECT_EQ(o.updateHost, "127.0.0.1");
    EXPECT_EQ(o.updatePort, 18080);

    // -1 marks that no "--clock" was given, which is why "--clock -1" has to be refused as an
    // explicit value.
    EXPECT_EQ(o.clockSeconds, -1);  // the system clock
    EXPECT_EQ(o.logLevel, "info");
    // The names match exactly and in lower case; "ERROR" and "verbose" are among the refused
    // values below.
    for (const char* level : {"error", "warning", "info", "debug"}) {
        RunnerOptions l;
        ASSERT_TRUE(parseRunnerOptions({"--log-level", level}, l, err)) << level;
        EXPECT_EQ(l.logLevel, level);
    }

    ASSERT_TRUE(parseRunnerOptions({"--play", "timeattack", "--clock", "1767268800"}, o, err));
    EXPECT_EQ(o.clockSeconds, 1767268800);

    // A package and an assets directory exclude each other: naming the package leaves assetsDir
    // empty, and giving both is an error.
    ASSERT_TRUE(parseRunnerOptions({"--package", "/tmp/app.apk"}, o, err)) << err;
    EXPECT_EQ(o.packageFile, "/tmp/app.apk");
    EXPECT_EQ(o.assetsDir, "");

    ASSERT_TRUE(parseRunnerOptions({"--play", "timeattack"}, o, err));
    EXPECT_EQ(o.playMode, "timeattack");
    // The first parse set headless on this same object. False here shows that a flag missing from
    // the new list goes back to its default.
    EXPECT_FALSE(o.headless);

    // Both ends of the dark range are taken; 0 and 601, one step outside, are refused below.
    for (int stage : {1, 600}) {
        RunnerOptions dark;
        ASSERT_TRUE(parseRunnerOptions({"--play", "dark", std::to_string(stage)}, dark, err)) << stage;
        EXPECT_EQ(dark.playMode, "dark");
        EXPECT_EQ(dark.playLevel, stage);
    }
}

TEST(RunnerOptionsTest, RefusesBadValues) {
    // Where a value has a limit, the row sits just past it: stage 0 and 1001, dark stage 0 and
    // 601, a player name of 41 characters when 40 pass. Port 70000 is above 65535, the largest a
    // port can be. Rows such as {"--clock"} end before the value the flag needs.
    const std::vector<std::vector<std::string>> bad = {
        {"--language", "fr"},
        {"--clock"},
        {"--log-level"},
        {"--log-level", "verbose"},
        {"--log-level", "ERROR"},
        {"--clock", "-1"},
        {"--clock", "soon"},
        {"--play", "stage", "0"},
        {"--play", "stage", "1001"},
        {"--play", "dark"},
        {"--play", "dark", "0"},
        {"--play", "dark", "601"},
        {"--size", "100"},
        {"--data-dir"},
        {"--update-server", "127.0.0.1"},
        {"--download-server", "h:70000"},
        {"--bogus"},
        {"--race", "quick"},  // no race service
        {"--race-server", "127.0.0.1:18090", "--race", "fast"},
        {"--race-server", "127.0.0.1:18090", "--race", "invite"},
        {"--player", "two words"},
        {"--player", ""},
        {"--player", std::string(41, 'p')},
        {"--package"},
        {"--package", "a.apk", "--assets", "assets"},  // two sources of content
    };
    for (const auto& args : bad) {
        RunnerOptions o;
        std::string err;
        // args[0] labels the failure, so a row must hold at least one word.
        EXPECT_FALSE(parseRunnerOptions(args, o, err)) << args[0];
        EXPECT_FALSE(err.empty());
    }
}

TEST(RunnerOptionsTest, ParsesTheRaceOptions) {
    RunnerOptions o;
    std::string err;
    // "invite" takes the friend's name as its next word, and "--race" is accepted because the same
    // list names a race server.
    ASSERT_TRUE(parseRunnerOptions(
        {"--race-server", "127.0.0.1:18090", "--player", std::string(40, 'p'), "--race", "invite", "Bob"}, o,
        err))
        << err;
    EXPECT_EQ(o.raceHost, "127.0.0.1");
    EXPECT_EQ(o.racePort, 18090);
    EXPECT_EQ(o.player, std::string(40, 'p'));
    EXPECT_EQ(o.race, "invite");
    EXPECT_EQ(o.inviteFriend, "Bob");
    // "--friend" fills the same field as the word after "invite", but starts no race: race is
    // empty again although the previous call set it.
    ASSERT_TRUE(parseRunnerOptions({"--race-server", "localhost:1", "--friend", "Cid"}, o, err)) << err;
    EXPECT_EQ(o.inviteFriend, "Cid");
    EXPECT_TRUE(o.race.empty());
    ASSERT_TRUE(parseRunnerOptions({"--race-server", "localhost:1", "--race", "quick"}, o, err)) << err;
    // The default name is back, not the 40 letters that the first call stored in this object.
    EXPECT_EQ(o.player, "PLAYER");
    EXPECT_EQ(o.race, "quick");
}

TEST(RunnerOptionsTest, OpensEitherStageList) {
    struct Case {
        std::vector<std::string> args;
        std::string list;
    };
    // The word after "--stages" is optional. When the next word is another flag, as in the third
    // row, it must not be taken as the list's name, so the list falls back to "stage". An empty
    // stageList means the flag was not given.
    const Case cases[] = {
        {{"--stages"}, "stage"},
        {{"--stages", "dark"}, "dark"},
        {{"--stages", "--headless"}, "stage"},
        {{"--headless"}, ""},
    };
    for (const Case& c : cases) {
        RunnerOptions o;
        std::string err;
        ASSERT_TRUE(parseRunnerOptions(c.args, o, err)) << err;
        EXPECT_EQ(o.stageList, c.list) << c.args[0];
    }
}

TEST(RunnerOptionsTest, ARelativeDataDirIsMadeAbsolute) {
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    const std::string here(cwd);
    struct Case {
        const char* given;
        // "./a/../save/" loses "." and the pair "a/.." but keeps its trailing slash. An absolute
        // path gets no prefix, yet is still folded: "/tmp/x/../d" becomes "/tmp/d". The test
        // creates none of these directories.
        std::string want;
    } cases[] = {
        {"save", here + "/save"},
        {"./a/../save/", here + "/save/"},
        {"/tmp/d", "/tmp/d"},
        {"/tmp/x/../d", "/tmp/d"},
    };
    for (const Case& c : cases) {
        RunnerOptions o;
        std::string err;
        ASSERT_TRUE(parseRunnerOptions({"--data-dir", c.given}, o, err)) << err;
        EXPECT_EQ(o.dataDir, c.want) << c.given;
    }
}
