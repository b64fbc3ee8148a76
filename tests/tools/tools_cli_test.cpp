// Every tool explains itself on --help and refuses what it cannot serve with
// a clear message instead of starting.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tools/common/ToolOptions.h"

namespace {

struct ToolRun {
    // The exit code, or 128 plus the signal number if a signal ended the tool.
    int status;
    std::string out;  // stdout and stderr
};

// Runs `exe` with `args`; a tool that starts serving instead of answering is
// ended by the alarm after a few seconds (status 128 + SIGALRM).
ToolRun runTool(const std::string& exe, const std::vector<std::string>& args, const std::string& logFile) {
    const pid_t pid = fork();
    if (pid == 0) {
        // Runs in the child. Truncating means the log holds this run's output alone.
        const int fd = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            // Both streams share one open file and its offset, so stdout and stderr follow each
            // other in the log instead of overwriting one another.
            dup2(fd, 1);
            dup2(fd, 2);
        }
        // A pending alarm survives execv, so it still ends the tool that replaces this process. On
        // Linux SIGALRM is 14, which the parent reports as 142.
        alarm(10);
        // The pointers borrow from exe and args, which live until execv replaces the process.
        // execv needs the closing null to find the end of the list.
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(exe.c_str()));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and buffered output the
        // child inherited from the test process, and 127 matches neither status the tests expect,
        // so a tool that cannot be run fails its test.
        _exit(127);
    }
    int status = 0;
    // Waiting first means the tool has ended before its log is read.
    waitpid(pid, &status, 0);
    std::ifstream in(logFile);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())};
}

struct HelpCase {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    const char* exe;
    std::vector<std::string> mentions;  // each option and what the reader must learn
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name as the parameter
// instead of the struct's raw bytes.
void PrintTo(const HelpCase& c, std::ostream* os) {
    *os << c.name;
}

class ToolHelp : public ::testing::TestWithParam<HelpCase> {};

// Each mention is looked up as a plain substring of the combined output, so wording around it may
// change freely, but renaming an option in a tool means changing its case here too.
TEST_P(ToolHelp, ExplainsEveryOptionAndEndsWithStatusZero) {
    testing_support::TempDir dir;
    const ToolRun r = runTool(GetParam().exe, {"--help"}, dir.file("out.txt"));
    EXPECT_EQ(r.status, 0) << r.out;
    for (const std::string& m : GetParam().mentions)
        EXPECT_NE(r.out.find(m), std::string::npos) << m << "\n" << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Tools, ToolHelp,
    ::testing::Values(HelpCase{"dlserver",
                               DLSERVER_PATH,
                               {"Usage: dlserver FOLDER [PORT]", "FOLDER ", "PORT ", "12500", "--help"}},
                      HelpCase{"updateserver",
                               UPDATESERVER_PATH,
                               {"--port N", "--version N", "--aid PKG", "--subversion N", "--subaid PKG",
                                "--darkmode N", "--result CODE", "--notice TEXT", "--data FILE", "--help",
                                "above its own, 20", "21 or more"}},
                      HelpCase{"raceserver",
                               RACESERVER_PATH,
                               {"--port N", "--bot SPEED", "--bot-delay S", "--bot-start S", "--level N",
                                "--dark", "--assets DIR", "--help"}},
                      HelpCase{"levelbuilder",
                               LEVELBUILDER_PATH,
                               {"--level L", "--count N", "--out DIR", "--seed N", "--help"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
    const char* name;
    const char* exe;
    std::vector<std::string> args;  // "TMP" stands for an existing folder
    // A fragment of the expected message, not the whole of it.
    const char* says;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class ToolRefusal : public ::testing::TestWithParam<RefusalCase> {};

// Status 2 tells a deliberate refusal apart from a tool that began serving (ended by the alarm) or
// could not be run (127). The message must also point to --help.
TEST_P(ToolRefusal, SaysWhatIsWrongAndEndsWithStatusTwo) {
    testing_support::TempDir dir;
    // A copy, because the test parameter is const and "TMP" has to be replaced by a path known
    // only at run time.
    std::vector<std::string> args = GetParam().args;
    for (std::string& a : args)
        if (a == "TMP") a = dir.path();
    const ToolRun r = runTool(GetParam().exe, args, dir.file("out.txt"));
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find(GetParam().says), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("--help"), std::string::npos) << r.out;
}

// Each case has a single thing wrong, so the message can be tied to it: 65536 is one above the
// highest port, and it comes with a folder that exists. dlserver takes its port by position, which
// makes --port unknown to it, while the other two servers accept that option. The misspelt
// "--verison" is deliberate.
INSTANTIATE_TEST_SUITE_P(
    Tools, ToolRefusal,
    ::testing::Values(
        RefusalCase{"dlserver_without_a_folder", DLSERVER_PATH, {}, "give the folder"},
        RefusalCase{"dlserver_missing_folder", DLSERVER_PATH, {"/no/such/folder"}, "no such folder"},
        RefusalCase{"dlserver_unknown_option", DLSERVER_PATH, {"--port"}, "unknown option"},
        RefusalCase{"dlserver_port_above_65535", DLSERVER_PATH, {"TMP", "65536"}, "not a port"},
        RefusalCase{"dlserver_port_with_letters", DLSERVER_PATH, {"TMP", "12a"}, "not a port"},
        RefusalCase{"updateserver_port_above_65535", UPDATESERVER_PATH, {"--port", "65536"}, "not a port"},
        RefusalCase{"updateserver_negative_port", UPDATESERVER_PATH, {"--port", "-1"}, "not a port"},
        RefusalCase{"updateserver_version_not_a_number",
                    UPDATESERVER_PATH,
                    {"--version", "2x"},
                    "not a whole number"},
        RefusalCase{"updateserver_missing_value", UPDATESERVER_PATH, {"--version"}, "needs a value"},
        RefusalCase{"updateserver_unknown_option", UPDATESERVER_PATH, {"--verison", "21"}, "unknown option"},
        RefusalCase{
            "updateserver_missing_data_file", UPDATESERVER_PATH, {"--data", "/no/such.json"}, "no such file"},
        RefusalCase{"raceserver_port_above_65535", RACESERVER_PATH, {"--port", "65536"}, "out of range"},
        RefusalCase{"raceserver_fractional_level", RACESERVER_PATH, {"--level", "1.5"}, "out of range"},
        RefusalCase{"raceserver_missing_assets", RACESERVER_PATH, {"--assets", "/no/such"}, "no such folder"},
        RefusalCase{"raceserver_unknown_option", RACESERVER_PATH, {"--bots", "3"}, "unknown option"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ToolOptions, PortsAreDecimalDigitsFromZeroTo65535) {
    struct Case {
        const char* text;
        bool ok;
        int port;
    };
    // "080" must read as decimal 80, not as octal. "+5" and " 80" are forms strtol would accept
    // but parsePort must refuse, and 99999999999 does not fit in 32 bits.
    const Case cases[] = {{"0", true, 0},      {"1", true, 1},    {"65535", true, 65535},   {"080", true, 80},
                          {"65536", false, 0}, {"", false, 0},    {"-1", false, 0},         {"+5", false, 0},
                          {"12a", false, 0},   {" 80", false, 0}, {"99999999999", false, 0}};
    for (const Case& c : cases) {
        // No valid port is negative, so a parse that reports success without storing a result is
        // caught, even for "0".
        int port = -7;
        EXPECT_EQ(tools::parsePort(c.text, port), c.ok) << '"' << c.text << '"';
        if (c.ok) {
            EXPECT_EQ(port, c.port) << c.text;
        }
    }
    // Null is checked outside the table because the loop streams each text into its failure
    // messages.
    int unused = 0;
    EXPECT_FALSE(tools::parsePort(nullptr, unused));
}

TEST(ToolOptions, FoldersAreFoldersOnly) {
    testing_support::TempDir dir;
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // checks.
    std::ofstream(dir.file("plain.txt")) << "x";
    // This path ends in '/', so a trailing slash has to be accepted.
    EXPECT_TRUE(tools::isFolder(dir.path()));
    EXPECT_FALSE(tools::isFolder(dir.file("plain.txt")));
    EXPECT_FALSE(tools::isFolder(dir.file("missing")));
}

}  // namespace
