/*
 * Checks how log lines are filtered by level, formatted, and handed to a sink and to stderr. The
 * fixture turns stderr off and gathers the lines in a vector through a sink, so its tests compare
 * exact text. Level, sink and stderr switch are shared by the whole process, so they are put back
 * after each test. The later tests call the formatter and the level parser directly, and the last
 * one reads what arrives on file descriptor 2.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/platform/Log.h"
#include "tests/support/TempDir.h"

namespace {

using engine::LogLevel;

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogToStderr(false);
        engine::setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override {
        engine::setLogLevel(LogLevel::Info);
        // The sink captures this fixture, so it has to be gone before the fixture and its lines
        // are destroyed.
        engine::setLogSink(nullptr);
        engine::setLogToStderr(true);
    }
    // One line at each level, in order.
    void logEveryLevel() {
        ENGINE_LOG_ERROR("e %d", 1);
        ENGINE_LOG_WARNING("w %d", 2);
        engine::log("i %d", 3);
        ENGINE_LOG_DEBUG("d %d", 4);
    }
    std::vector<std::string> lines;
};

TEST_F(LogTest, TheLevelDropsTheLinesAboveIt) {
    const struct {
        LogLevel level;
        std::vector<std::string> shown;
    } cases[] = {
        {LogLevel::Error, {"e 1"}},
        {LogLevel::Warning, {"e 1", "w 2"}},
        {LogLevel::Info, {"e 1", "w 2", "i 3"}},
        {LogLevel::Debug, {"e 1", "w 2", "i 3", "d 4"}},
    };
    for (const auto& c : cases) {
        // The sink only appends, so without this a row would also see the lines of the rows before
        // it.
        lines.clear();
        engine::setLogLevel(c.level);
        EXPECT_EQ(engine::logLevel(), c.level);
        logEveryLevel();
        EXPECT_EQ(lines, c.shown) << int(c.level);
    }
}

TEST_F(LogTest, TheSinkGetsTheTextWordForWord) {
    ENGINE_LOG_ERROR("func not exist!");
    engine::log("map level : %d", 61);
    EXPECT_EQ(lines, (std::vector<std::string>{"func not exist!", "map level : 61"}));
}

// Lines are formatted in a fixed buffer when they fit and on the heap when
// not: lengths on both sides of that edge, fixed text and an escaped percent.
TEST_F(LogTest, LinesOfEveryLengthArriveWhole) {
    // Length 0 counts too: an empty text must still arrive as one line, not as none.
    for (size_t length : {0u, 1u, 254u, 255u, 256u, 257u, 4000u}) {
        lines.clear();
        const std::string text(length, 'x');
        engine::log("%s", text.c_str());
        ASSERT_EQ(lines.size(), 1u) << length;
        EXPECT_EQ(lines[0], text) << length;
    }
    lines.clear();
    engine::log("not action");
    engine::log("100%% %s", "done");
    EXPECT_EQ(lines, (std::vector<std::string>{"not action", "100% done"}));
}

TEST(LogFormat, ErrorsNameTheFileAndLineOtherLevelsTheirKind) {
    EXPECT_EQ(
        engine::formatLogLine(LogLevel::Error, "/src/engine/platform/FileUtils.cpp", 228, "cannot write x"),
        "error: FileUtils.cpp:228: cannot write x");
    EXPECT_EQ(engine::formatLogLine(LogLevel::Error, "Plain.cpp", 1, "t"), "error: Plain.cpp:1: t");
    // Without a file name the whole location is left out, so the line number 0 is not printed
    // either.
    EXPECT_EQ(engine::formatLogLine(LogLevel::Error, nullptr, 0, "t"), "error: t");
    EXPECT_EQ(engine::formatLogLine(LogLevel::Warning, "/a/B.cpp", 5, "t"), "warning: t");
    EXPECT_EQ(engine::formatLogLine(LogLevel::Info, "/a/B.cpp", 5, "start count : 1"), "start count : 1");
    EXPECT_EQ(engine::formatLogLine(LogLevel::Debug, "/a/B.cpp", 5, "t"), "debug: t");
}

TEST(LogFormat, LevelNames) {
    const struct {
        const char* name;
        bool ok;
        LogLevel level;
    } cases[] = {{"error", true, LogLevel::Error}, {"warning", true, LogLevel::Warning},
                 {"info", true, LogLevel::Info},   {"debug", true, LogLevel::Debug},
                 {"", false, LogLevel::Info},      {"Info", false, LogLevel::Info},
                 {"warn", false, LogLevel::Info},  {"debug ", false, LogLevel::Info}};
    for (const auto& c : cases) {
        // Refused names expect Info, the value set here. Matching is exact: another case, a
        // shortened name or a trailing space is refused.
        LogLevel level = LogLevel::Info;
        EXPECT_EQ(engine::parseLogLevel(c.name, level), c.ok) << '"' << c.name << '"';
        EXPECT_EQ(level, c.level) << c.name;
    }
}

// What reaches stderr on the desktop: the formatted line, the error's own file and line.
TEST(LogOutput, AnErrorOnStderrCarriesThisFileAndLine) {
    testing_support::TempDir dir;
    const std::string path = dir.file("stderr.txt");
    // Text still buffered from earlier has to leave before descriptor 2 is switched, or it would
    // land in the file.
    std::fflush(stderr);
    const int saved = dup(2);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    dup2(fd, 2);
    close(fd);
    // The macro reports the line it stands on, so the call must stay directly below this one.
    const int line = __LINE__ + 1;
    ENGINE_LOG_ERROR("disk full");
    engine::log("plain");
    // The text must reach the file while descriptor 2 still points at it; after the next call it
    // would go to the old stderr.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "error: platform_log_test.cpp:" + std::to_string(line) + ": disk full\nplain\n");
}

}  // namespace
