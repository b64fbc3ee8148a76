// The soak and --autoplay through the built runner, headless, as separate
// processes: the route robot plays by drags, every play is checked against
// the save files it leaves in the data directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Soak.h"
#include "engine/platform/FileUtils.h"
#include "tests/runner/RunnerProcess.h"
#include "tests/support/TempDir.h"

namespace {

// Runs the runner headless at the fixed step with `args` and the data
// directory `data`; the log goes to `log`. Returns its exit code.
// A headless fixed-step run with `data` as its data directory.
int runRunner(std::vector<std::string> args, const std::string& data, const std::string& log) {
    const std::vector<std::string> base = {"--headless", "--fixed-dt", "--data-dir", data};
    args.insert(args.begin(), base.begin(), base.end());
    return runner_process::runRunner(args, log);
}

using runner_process::readFile;

class SoakProcessTest : public ::testing::Test {
protected:
    // A run in the folder `name` (data directory name/data, log name/log.txt).
    int run(const std::string& name, const std::vector<std::string>& args) {
        EXPECT_TRUE(engine::makeDirectories(dir(name) + "data"));
        return runRunner(args, data(name), log(name));
    }
    std::string dir(const std::string& name) { return tmp_.file(name + "/"); }
    std::string data(const std::string& name) { return dir(name) + "data"; }
    std::string log(const std::string& name) { return dir(name) + "log.txt"; }
    testing_support::TempDir tmp_;
};

// Stages with the tutorial, the switch to the dark run, dark stages; through
// the real renderer (on a small surface, so that filling pixels is cheap).
TEST_F(SoakProcessTest, ShortSoakThroughTheGlRenderer) {
    ASSERT_EQ(run("gl", {"--size", "96x160", "--soak", "1-3", "1-2"}), 0) << readFile(log("gl"));
    const std::string text = readFile(log("gl"));
    for (const char* line : {"soak: stage 1 cleared", "soak: stage 3 cleared", "soak: dark stage 1 cleared",
                             "soak: dark stage 2 cleared", "soak: 5 plays, 0 failures",
                             "soak: frame CPU time ms: p50", "soak: resident memory: peak", "soak: passed"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    const desktop::StoredRecord r = desktop::readStoredRecord(data("gl"));
    EXPECT_EQ(r.clearLevel, 3);
    EXPECT_EQ(r.clearLevelDark, 2);
    for (int stage : {1, 2, 3}) EXPECT_GE(r.grades[size_t(stage)], 1) << stage;
    EXPECT_EQ(r.grades[4], 0);
    for (int dark : {0, 1}) EXPECT_GT(r.darkPoints[size_t(dark)], 0) << dark;
    EXPECT_EQ(r.darkPoints[2], 0);
}

// The last stage (its grade in byte 0 of "leveldata.dat"), then the last dark
// stages; the soak ends after dark stage 600 instead of pressing next again.
TEST_F(SoakProcessTest, SoakOverTheLastStagesOfBothRuns) {
    ASSERT_EQ(run("ends", {"--renderer", "null", "--soak", "999-1000", "599-600"}), 0)
        << readFile(log("ends"));
    const std::string text = readFile(log("ends"));
    EXPECT_NE(text.find("soak: 4 plays, 0 failures"), std::string::npos) << text;
    const desktop::StoredRecord r = desktop::readStoredRecord(data("ends"));
    EXPECT_EQ(r.clearLevel, 1000);
    EXPECT_EQ(r.clearLevelDark, 600);
    EXPECT_GE(r.grades[0], 1);  // stage 1000
    EXPECT_GE(r.grades[999], 1);
    EXPECT_GT(r.darkPoints[598], 0);
    EXPECT_GT(r.darkPoints[599], 0);
}

// A record that does not grow is a failure of that play; the soak goes on
// with the next play and ends with its own exit status.
TEST_F(SoakProcessTest, SoakReportsAPlayWhoseGradeIsNotStored) {
    // A folder where the grade file belongs: the grades can never be written.
    EXPECT_TRUE(engine::makeDirectories(data("nogrades") + "/leveldata.dat/"));
    ASSERT_EQ(runRunner({"--renderer", "null", "--soak", "4-5", "0"}, data("nogrades"), log("nogrades")), 5);
    const std::string text = readFile(log("nogrades"));
    EXPECT_NE(text.find("soak: FAILED stage 4: grade"), std::string::npos) << text;
    EXPECT_NE(text.find("soak: FAILED stage 5: grade"), std::string::npos) << text;
    EXPECT_NE(text.find("soak: 2 plays, 2 failures"), std::string::npos) << text;
    EXPECT_NE(text.find("soak: failed"), std::string::npos) << text;
    EXPECT_EQ(desktop::readStoredRecord(data("nogrades")).clearLevel, 5);  // the rest was stored
}

// --autoplay in each way to play: the headless run ends by itself after the
// result, which the record shows.
TEST_F(SoakProcessTest, AutoplayClearsAStageATimeAttackAndADarkStage) {
    struct Row {
        const char* name;
        std::vector<std::string> play;
        const char* storedLine;  // a line of the key-value store
    };
    const Row rows[] = {
        {"stage", {"--play", "stage", "1"}, "i\tclearLevel\t1\n"},  // the tutorial
        {"dark", {"--play", "dark", "600"}, "i\tclearLeveldarkmode\t600\n"},
        {"timeattack", {"--play", "timeattack"}, "f\tbestTimeAttackTime\t"},
    };
    for (const Row& row : rows) {
        std::vector<std::string> args = {"--renderer", "null", "--autoplay"};
        args.insert(args.end(), row.play.begin(), row.play.end());
        ASSERT_EQ(run(row.name, args), 0) << readFile(log(row.name));
        const std::string kv = readFile(data(row.name) + "/UserDefault.kv");
        EXPECT_NE(kv.find(row.storedLine), std::string::npos) << row.name << "\n" << kv;
        if (std::string(row.name) == "timeattack") {
            const size_t at = kv.find("f\tbestTimeAttackTime\t");
            ASSERT_NE(at, std::string::npos);
            EXPECT_GT(std::stod(kv.substr(at + 21)), 0.0) << kv;
        }
    }
}

// The robot's drags go through the same touch path as a finger: --record
// writes them down, and the recording replayed without the robot clears the
// same stage.
TEST_F(SoakProcessTest, RobotDragsRecordAndReplay) {
    const std::string recording = dir("robot") + "input.txt";
    EXPECT_TRUE(engine::makeDirectories(dir("robot")));
    ASSERT_EQ(
        run("robot", {"--renderer", "null", "--autoplay", "--play", "stage", "57", "--record", recording}), 0)
        << readFile(log("robot"));
    const std::string recorded = readFile(recording);
    EXPECT_NE(recorded.find("\ndown 240 400\n"), std::string::npos) << recorded;
    EXPECT_EQ(desktop::readStoredRecord(data("robot")).clearLevel, 57);

    ASSERT_EQ(run("replay", {"--renderer", "null", "--play", "stage", "57", "--script", recording}), 0)
        << readFile(log("replay"));
    EXPECT_EQ(desktop::readStoredRecord(data("replay")).clearLevel, 57) << readFile(log("replay"));
}

}  // namespace
