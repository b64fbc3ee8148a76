#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "tests/runner/RunnerProcess.h"
#include "tests/support/TempDir.h"

namespace {

using runner_process::readFile;
using runner_process::runRunner;

bool writeFile(const std::string& path, const std::string& text) {
    return engine::writeFileAtomic(path, text);
}

class RunnerProcessTest : public ::testing::Test {
protected:
    // One headless fixed-step run of `script` in a folder of its own.
    int run(const std::string& name, const std::string& script, std::vector<std::string> extra = {}) {
        const std::string dir = tmp_.file(name + "/");
        EXPECT_TRUE(engine::makeDirectories(dir));
        writeFile(dir + "script.txt", script);
        std::vector<std::string> args = {"--headless", "--fixed-dt", "--data-dir",
                                         dir + "data", "--script",   dir + "script.txt"};
        args.insert(args.end(), extra.begin(), extra.end());
        int rc = runRunner(args, dir + "log.txt");
        if (rc != 0) ADD_FAILURE() << "log of " << name << ":\n" << readFile(dir + "log.txt");
        return rc;
    }
    std::string dir(const std::string& name) { return tmp_.file(name + "/"); }
    testing_support::TempDir tmp_;
};

TEST_F(RunnerProcessTest, SameScriptGivesTheSameShotsAndDumps) {
    const std::string body =
        "frames 3\n"
        "shot @first.png\n"
        "drag 100 100 380 300 0.5\n"
        "wait 1.25\n"
        "tap 200 200\n"
        "shot @second.png\n"
        "dump @scene.json\n"
        "quit\n";
    for (const char* name : {"one", "two"}) {
        std::string script = body;
        for (size_t at; (at = script.find('@')) != std::string::npos;) script.replace(at, 1, dir(name));
        ASSERT_EQ(run(name, script, {"--size", "600x800", "--showcase"}), 0);
    }
    for (const char* file : {"first.png", "second.png", "scene.json"}) {
        const std::string a = readFile(dir("one") + file), b = readFile(dir("two") + file);
        ASSERT_FALSE(a.empty()) << file << " was not written";
        EXPECT_TRUE(a == b) << file << " differs between two runs";
    }
    EXPECT_NE(readFile(dir("one") + "first.png"), readFile(dir("one") + "second.png"))
        << "nothing moved in 1.75 s";
    EXPECT_NE(readFile(dir("one") + "scene.json").find("\"kind\" : \"Scene\""), std::string::npos);

    // The 480-point-wide design area is centred in the 600-pixel frame: black bars of 60 pixels.
    engine::Image shot;
    ASSERT_TRUE(engine::loadPngFile(dir("one") + "second.png", shot));
    ASSERT_EQ(shot.width, 600);
    ASSERT_EQ(shot.height, 800);
    auto px = [&](int x, int y) { return &shot.rgba[(size_t(y) * 600 + size_t(x)) * 4]; };
    for (int y : {10, 400, 790}) {
        for (int x : {0, 30, 58, 541, 599}) {
            const uint8_t* p = px(x, y);
            EXPECT_TRUE(p[0] == 0 && p[1] == 0 && p[2] == 0)
                << "bar pixel (" << x << ", " << y << ") not black";
        }
        const uint8_t* inside = px(62, y);
        EXPECT_GT(int(inside[0]) + inside[1] + inside[2], 0) << "design area edge (62, " << y << ") is black";
    }
}

// --record writes the input of a run as a script; played back headless it
// gives the same run, down to the scene dump at its end.
TEST_F(RunnerProcessTest, RecordedInputReplaysToTheSameScene) {
    const std::string recording = dir("recorded") + "input.txt";
    EXPECT_TRUE(engine::makeDirectories(dir("recorded")));
    // Synthetic input on a stage: drags of the marker, taps, the back key
    // (the pause popup), a trip to the background, a host message.
    const std::string input =
        "frames 20\n"
        "drag 60 330 420 330 0.4\n"
        "frames 7\n"
        "down 240 400\nmove 250 380\nmove 260 200\nframes 3\nup 260 200\n"
        "wait 0.5\n"
        "tap 380 680\n"
        "frames 11\n"
        "back\n"
        "frames 4\n"
        "tap 240 400\n"
        "background\nframes 2\nforeground\n"
        "host 27 3\n"
        "frames 9\n";
    ASSERT_EQ(run("recorded", input + "dump " + dir("recorded") + "scene.json\nquit\n",
                  {"--play", "stage", "2", "--record", recording}),
              0);
    const std::string recorded = readFile(recording);
    ASSERT_FALSE(recorded.empty());
    // The recording holds the input as it reached the game: no drags or taps,
    // their touches one by one.
    EXPECT_EQ(recorded.find("drag"), std::string::npos) << recorded;
    EXPECT_EQ(recorded.find("tap"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("\ndown 60 330\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("\nback\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("\nhost 27 3\n"), std::string::npos) << recorded;
    EXPECT_EQ(recorded.find("dump"), std::string::npos) << recorded;

    ASSERT_EQ(
        run("replayed", recorded + "dump " + dir("replayed") + "scene.json\n", {"--play", "stage", "2"}), 0);
    const std::string a = readFile(dir("recorded") + "scene.json"),
                      b = readFile(dir("replayed") + "scene.json");
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(a == b) << "the replay ended on another scene";
    // The input mattered: the same frames without it end elsewhere.
    std::string framesOnly;
    for (size_t at = 0; at < recorded.size();) {
        const size_t end = recorded.find('\n', at);
        const std::string line = recorded.substr(at, end - at);
        if (line.rfind("frames ", 0) == 0) framesOnly += line + "\n";
        at = end == std::string::npos ? recorded.size() : end + 1;
    }
    ASSERT_EQ(run("idle", framesOnly + "dump " + dir("idle") + "scene.json\n", {"--play", "stage", "2"}), 0);
    EXPECT_NE(readFile(dir("idle") + "scene.json"), a);
}

// Dark stage 1 as a player plays it (tests/runner/dark_stage1.txt): the guide,
// the darkness, a torch dragged into the maze, the flash, the three runs to
// the goal; the points land in the save file.
TEST_F(RunnerProcessTest, DarkStageOnePlayedToTheGoal) {
    std::string script = readFile(DARK_STAGE1_SCRIPT);
    ASSERT_FALSE(script.empty());
    for (size_t at; (at = script.find('@')) != std::string::npos;) script.replace(at, 1, dir("dark"));
    ASSERT_EQ(run("dark", script, {"--play", "dark", "1"}), 0);

    // Moves 3 of 3 (the fewest), one torch and the flash used: 0 + 60 + 0 points.
    const std::string points = readFile(dir("dark") + "data/darkmodedata.dat");
    ASSERT_EQ(points.size(), 2400u);
    int32_t first = 0;
    std::memcpy(&first, points.data(), 4);
    EXPECT_EQ(first, 60);
    const std::string perfect = readFile(dir("dark") + "data/darkmodeperfect.dat");
    ASSERT_EQ(perfect.size(), 600u);
    EXPECT_EQ(perfect[0], 0);

    auto brightness = [&](const std::string& file, int x, int y) {
        engine::Image shot;
        if (!engine::loadPngFile(dir("dark") + file, shot)) return -1;
        const uint8_t* p = &shot.rgba[(size_t(shot.height - 1 - y) * size_t(shot.width) + size_t(x)) * 4];
        return (p[0] + p[1] + p[2]) / 3;
    };
    // The middle of the maze: dark, lit by the torch dropped at (300, 450), white in the flash.
    EXPECT_LT(brightness("darkness.png", 240, 420), 12);
    EXPECT_GT(brightness("guide.png", 240, 420), 90);
    EXPECT_LT(brightness("torch_light.png", 240, 300), 12);
    EXPECT_GT(brightness("torch_light.png", 300, 450), 90);
    EXPECT_GT(brightness("flash.png", 240, 300), 250);
    EXPECT_GT(brightness("flash_lit.png", 240, 300), 90);
    EXPECT_GE(brightness("result.png", 240, 400), 0);
}

TEST_F(RunnerProcessTest, WalkFollowsTheRouteToTheGoalAndUntilWaitsForTheResult) {
    // Stage 2, walked to the goal by the script's route steering.
    const std::string script =
        "until play 10\n"
        "walk 1\n"
        "dump " +
        dir("walk") +
        "one_run.json\n"
        "walk\n"
        "until result 30\n"
        "dump " +
        dir("walk") +
        "result.json\n"
        "until result 1\n";  // already true: goes on at once
    ASSERT_EQ(run("walk", script, {"--play", "stage", "2"}), 0);
    EXPECT_EQ(readFile(dir("walk") + "one_run.json").find("ingame/stageclear.png"), std::string::npos);
    EXPECT_NE(readFile(dir("walk") + "result.json").find("ingame/stageclear.png"), std::string::npos);
    EXPECT_EQ(readFile(dir("walk") + "log.txt").find("gave up waiting"), std::string::npos);
    EXPECT_EQ(readFile(dir("walk") + "log.txt").find("off the route"), std::string::npos);
}

TEST_F(RunnerProcessTest, BackKeyEndsTheShowcaseAndTheRunner) {
    ASSERT_EQ(run("back", "frames 2\nback\nframes 5\nshot " + dir("back") + "late.png\n", {"--showcase"}), 0);
    std::vector<uint8_t> late;
    EXPECT_FALSE(engine::readWholeFile(dir("back") + "late.png", late))
        << "the runner kept going after the back key ended the game";
}

TEST_F(RunnerProcessTest, BackgroundForegroundAndHostLinesReachTheBridge) {
    const std::string log = dir("bridge") + "bridge.log";
    ASSERT_EQ(
        run("bridge", "frames 1\nbackground\nframes 2\nforeground\nframes 2\nhost 27 3\nframes 2\nquit\n",
            {"--bridge-log", log}),
        0);
    const std::string text = readFile(log);
    const size_t pause = text.find("IN 16 APP_PAUSE\n"), resume = text.find("IN 17 APP_RESUME\n"),
                 injected = text.find("IN 27 MULTI_ENEMY_WIN_COUNT 3\n");
    EXPECT_NE(pause, std::string::npos) << text;
    EXPECT_NE(resume, std::string::npos) << text;
    EXPECT_NE(injected, std::string::npos) << text;
    EXPECT_LT(pause, resume);
    EXPECT_LT(resume, injected);
}

TEST_F(RunnerProcessTest, FreshStartGoesFromTheIntroThroughHelpToTheMainMenuAndQuitsWithStatusZero) {
    const std::string d = dir("launch");
    const std::string log = d + "bridge.log";
    ASSERT_EQ(run("launch",
                  "frames 1\ndump " + d +
                      "intro.json\n"
                      "wait 3.0\nframes 1\ndump " +
                      d +
                      "help.json\n"
                      "tap 290 45\nframes 2\n"
                      "tap 240 100\nframes 2\n"  // the first day's gift
                      "dump " +
                      d +
                      "menu.json\n"
                      "back\nframes 2\ndump " +
                      d +
                      "quit.json\n"
                      "tap 320 80\nframes 5\nshot " +
                      d + "late.png\n",
                  {"--bridge-log", log, "--language", "en"}),
              0);
    EXPECT_NE(readFile(d + "intro.json").find("more/Google_800x480_b.png"), std::string::npos);
    EXPECT_NE(readFile(d + "help.json").find("popup/howtoplay.png"), std::string::npos);
    EXPECT_NE(readFile(d + "menu.json").find("mainmenu/en/mainmenu_stage.png"), std::string::npos);
    EXPECT_NE(readFile(d + "quit.json").find("popup/en/yes.png"), std::string::npos);
    std::vector<uint8_t> late;
    EXPECT_FALSE(engine::readWholeFile(d + "late.png", late)) << "the runner kept going after yes";
    const std::string bridge = readFile(log);
    EXPECT_EQ(bridge.rfind("OUT 79 VERSION_NAME\n", 0), 0u) << bridge;
    EXPECT_NE(bridge.find("OUT 71 MIDDLE_AD_HIDE\n"), std::string::npos);
}

#if defined(__SANITIZE_ADDRESS__)
// Runs `exe args` with no LSAN_OPTIONS (as started by hand); its exit status.
int runWithoutLeakOptions(const std::vector<std::string>& args, const std::string& log,
                          const char* exe = nullptr) {
    const char* options = std::getenv("LSAN_OPTIONS");
    const std::string saved = options ? options : "";
    unsetenv("LSAN_OPTIONS");
    int rc = 0;
    if (exe) {
        const pid_t pid = fork();
        if (pid == 0) {
            const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 1);
            dup2(fd, 2);
            std::vector<char*> argv = {const_cast<char*>(exe)};
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(exe, argv.data());
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        rc = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    } else {
        rc = runRunner(args, log);
    }
    if (options) setenv("LSAN_OPTIONS", saved.c_str(), 1);
    return rc;
}
#endif

// The sanitized runner started by hand: a script that draws text (the
// Korean stage list looks its fonts up through fontconfig) ends with status
// 0, as LeakSanitizer lets the font library's own lost blocks go; a block of
// ours lost beside them still gives status 1.
TEST_F(RunnerProcessTest, ASanitizedRunDrawingTextEndsWithStatusZero) {
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "only the sanitized build checks for leaks";
#else
    const std::string d = dir("leaks");
    EXPECT_TRUE(engine::makeDirectories(d));
    ASSERT_TRUE(writeFile(d + "script.txt", "frames 3\nshot " + d + "list.png\nquit\n"));
    const std::vector<std::string> args = {"--headless", "--fixed-dt", "--data-dir",
                                           d + "data",   "--language", "kr",
                                           "--stages",   "--script",   d + "script.txt"};
    EXPECT_EQ(runWithoutLeakOptions(args, d + "runner.log"), 0) << readFile(d + "runner.log");
    EXPECT_EQ(runWithoutLeakOptions({}, d + "probe.log", LEAK_PROBE_PATH), 0) << readFile(d + "probe.log");
    EXPECT_EQ(runWithoutLeakOptions({"leak"}, d + "leak.log", LEAK_PROBE_PATH), 1)
        << readFile(d + "leak.log");
    EXPECT_NE(readFile(d + "leak.log").find("77 byte(s) leaked"), std::string::npos)
        << readFile(d + "leak.log");
#endif
}

// The leak check at exit of a sanitized program survives a dlopen'd library's
// thread-local block 16 bytes past a page boundary (the GL driver's blocks
// land anywhere; the check once died there, now and then, in the runner), does
// not call a block kept only in another thread's thread-local block a leak,
// and still reports a block that is lost.
TEST_F(RunnerProcessTest, ALeakCheckSurvivesThreadLocalBlocksAnywhere) {
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "only the sanitized build checks for leaks";
#else
    const std::string d = dir("tls");
    EXPECT_TRUE(engine::makeDirectories(d));
    EXPECT_EQ(runWithoutLeakOptions({TLS_PROBE_MODULE}, d + "kept.log", TLS_PROBE_PATH), 0)
        << readFile(d + "kept.log");
    EXPECT_NE(readFile(d + "kept.log").find("tls block at page offset 16\n"), std::string::npos)
        << readFile(d + "kept.log");
    EXPECT_EQ(runWithoutLeakOptions({TLS_PROBE_MODULE, "leak"}, d + "leak.log", TLS_PROBE_PATH), 1)
        << readFile(d + "leak.log");
    const std::string leak = readFile(d + "leak.log");
    EXPECT_NE(leak.find("77 byte(s) leaked in 1 allocation(s)"), std::string::npos) << leak;
    EXPECT_EQ(leak.find("Tracer caught"), std::string::npos) << leak;
#endif
}

// From the main menu every popup opens by its button and closes by its own
// button and by the back key; each step is checked in a scene dump.
TEST_F(RunnerProcessTest, EveryPopupOpensAndClosesByButtonAndBackKey) {
    struct Step {
        const char* input;  // script lines
        const char* shown;  // a picture that must be in the dump ("" for none)
        const char* gone;   // a picture that must not be
    };
    const Step steps[] = {
        {"wait 3.1\ntap 290 45\nframes 2", "mainmenu/get.png", ""},  // the day's gift
        {"tap 240 100\nframes 2", "mainmenu/en/mainmenu_stage.png",
         "mainmenu/get.png"},                                              // closed by its button
        {"tap 130 325\nframes 2", "mainmenu/darkmode_unlock000.png", ""},  // dark mode locked
        {"tap 240 270\nframes 2", "", "mainmenu/darkmode_unlock000.png"},
        {"tap 130 325\nframes 2\nback\nframes 2", "", "mainmenu/darkmode_unlock000.png"},
        {"tap 460 680\nframes 2", "popup/sound_on.png", ""},  // settings
        {"tap 447 547\nframes 2", "", "popup/sound_on.png"},
        {"tap 460 680\nframes 2\nback\nframes 2", "", "popup/sound_on.png"},
        {"tap 460 680\nframes 2\ntap 240 760\nframes 2", "", "popup/sound_on.png"},  // by the dimmer
        {"tap 440 40\nframes 25", "mainmenu/slide.png", ""},                         // service panel
        {"tap 305 510\nframes 2", "mainmenu/popup_close.png", ""},                   // its sign-in popup
        {"tap 447 547\nframes 2", "mainmenu/slide.png", "mainmenu/popup_close.png"},
        {"tap 305 430\nframes 2\nback\nframes 2", "mainmenu/slide.png", "mainmenu/popup_close.png"},
        {"back\nframes 25", "", "mainmenu/slide.png"},
        {"tap 440 40\nframes 25\ntap 20 400\nframes 25", "", "mainmenu/slide.png"},
        {"tap 130 210\nframes 2", "mainmenu/popup_close.png", ""},  // achievements: sign in first
        {"back\nframes 2", "", "mainmenu/popup_close.png"},
        {"host 75 Mina\nframes 2", "popup/en/yes.png", ""},  // an invitation
        {"tap 160 80\nframes 2", "", "popup/en/yes.png"},
        {"back\nframes 2", "popup/en/yes.png", ""},                  // the quit question
        {"wait 0.3\ntap 160 80\nframes 2", "", "popup/en/yes.png"},  // after the shield of NO
        {"tap 0 700\nframes 2\nback\nframes 2", "", "popup/en/yes.png"},
    };
    const std::string d = dir("popups");
    std::string script;
    int n = 0;
    for (const Step& step : steps)
        script += std::string(step.input) + "\ndump " + d + std::to_string(n++) + ".json\n";
    ASSERT_EQ(run("popups", script + "quit\n", {"--language", "en"}), 0);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE("step " + std::to_string(i) + ": " + steps[i].input);
        const std::string dump = readFile(d + std::to_string(i) + ".json");
        ASSERT_FALSE(dump.empty());
        EXPECT_NE(dump.find("mainmenu/en/mainmenu_stage.png"), std::string::npos)
            << "the main menu stays below";
        if (*steps[i].shown) {
            EXPECT_NE(dump.find(steps[i].shown), std::string::npos);
        }
        if (*steps[i].gone) {
            EXPECT_EQ(dump.find(steps[i].gone), std::string::npos);
        }
    }
}

TEST_F(RunnerProcessTest, WindowWithoutADisplaySaysSoAndFails) {
    const std::string d = dir("nodisplay");
    EXPECT_TRUE(engine::makeDirectories(d));
    pid_t pid = fork();
    if (pid == 0) {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        int fd = open((d + "log.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        static std::string exe = RUNNER_PATH;
        const std::string data = d + "data";
        char* argv[] = {exe.data(), const_cast<char*>("--data-dir"), const_cast<char*>(data.c_str()),
                        nullptr};
        execv(exe.c_str(), argv);
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    const std::string text = readFile(d + "log.txt");
    EXPECT_NE(text.find("no display was found"), std::string::npos) << text;
    EXPECT_NE(text.find("--headless"), std::string::npos) << text;
}

TEST_F(RunnerProcessTest, StagesOpensTheListsAndATapStartsAStage) {
    // The numbered list: stage 1 (at 60, 70) starts the tutorial play.
    const std::string d = dir("stages");
    ASSERT_EQ(run("stages",
                  "frames 3\ndump " + d + "list.json\ntap 60 70\nframes 3\ndump " + d + "play.json\nquit\n",
                  {"--stages"}),
              0);
    const std::string list = readFile(d + "list.json");
    EXPECT_NE(list.find("StageScene_myscroll"), std::string::npos);
    EXPECT_NE(list.find("stage/tutorial.png"), std::string::npos);
    EXPECT_NE(readFile(d + "play.json").find("GameScene"), std::string::npos);

    // The dark-mode list; its back key goes to the host as message 69.
    const std::string k = dir("dark");
    const std::string log = k + "bridge.log";
    ASSERT_EQ(run("dark", "frames 3\ndump " + k + "list.json\nback\nframes 2\nquit\n",
                  {"--stages", "dark", "--bridge-log", log}),
              0);
    const std::string dark = readFile(k + "list.json");
    EXPECT_NE(dark.find("StageScene_dark"), std::string::npos);
    EXPECT_NE(dark.find("stage/darkmode_stage.png"), std::string::npos);
    EXPECT_NE(readFile(log).find("OUT 69 FULL_AD_SHOW"), std::string::npos) << readFile(log);
}

TEST_F(RunnerProcessTest, BadScriptsAndUnwritableShotsFail) {
    struct Case {
        const char* name;
        std::string script;
        int exitCode;
    };
    const std::vector<Case> cases = {
        {"unknown", "frames 1\njump 3\n", 1},
        {"nofile", "frames 1\nshot " + tmp_.file("missing/folder/x.png") + "\nquit\n", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string d = dir(c.name);
        EXPECT_TRUE(engine::makeDirectories(d));
        writeFile(d + "script.txt", c.script);
        EXPECT_EQ(
            runRunner({"--headless", "--fixed-dt", "--data-dir", d + "data", "--script", d + "script.txt"},
                      d + "log.txt"),
            c.exitCode)
            << readFile(d + "log.txt");
    }
}

}  // namespace

// --log-level keeps the lines up to its level: errors carry their file and line.
TEST_F(RunnerProcessTest, LogLevelFiltersTheLinesAndErrorsNameTheirPlace) {
    const std::string script = "frames 2\nshot /no/such/folder/x.png\nquit\n";
    // The failed shot is an error; the launch's "map level" line is info.
    EXPECT_TRUE(engine::makeDirectories(dir("levels")));
    writeFile(dir("levels") + "s.txt", script);
    runRunner({"--headless", "--fixed-dt", "--data-dir", dir("levels") + "data2", "--log-level", "error",
               "--script", dir("levels") + "s.txt"},
              dir("levels") + "error.txt");
    runRunner({"--headless", "--fixed-dt", "--data-dir", dir("levels") + "data3", "--script",
               dir("levels") + "s.txt"},
              dir("levels") + "info.txt");
    const std::string errors = readFile(dir("levels") + "error.txt"),
                      infos = readFile(dir("levels") + "info.txt");
    EXPECT_NE(errors.find("error: ScriptPlayer.cpp:"), std::string::npos) << errors;
    EXPECT_NE(errors.find(": script line 2: cannot write the shot /no/such/folder/x.png"), std::string::npos)
        << errors;
    EXPECT_EQ(errors.find("map level : "), std::string::npos) << errors;
    EXPECT_NE(infos.find("map level : "), std::string::npos) << infos;
    EXPECT_NE(infos.find("error: ScriptPlayer.cpp:"), std::string::npos) << infos;
}
