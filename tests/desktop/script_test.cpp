/*
 * Checks the parser that turns script text into a list of ScriptCommand, or refuses it with an
 * error text. One accepted script shows which field each word of a command lands in, and a table
 * of bad lines is matched against fragments of the error. The numeric limits are tested from both
 * sides: the refused values sit just past a limit, and a separate test takes the largest ones that
 * still fit. Nothing is executed; the tests look at the parsed list alone.
 */
#include "Script.h"

#include <gtest/gtest.h>

using desktop::parseScript;
using desktop::ScriptCommand;
using K = ScriptCommand::Kind;

TEST(ScriptTest, ParsesEveryCommandWithItsArguments) {
    std::vector<ScriptCommand> cmds;
    std::string err;
    // Fifteen commands come out of seventeen lines, as the comment and the blank line yield none.
    // The "\r\n" after "up 5 6" checks that a carriage return does not spoil the last number, and
    // the popup after "quit" that quit does not stop the parsing.
    ASSERT_TRUE(
        parseScript("# comment\n\nwait 3.0\nframes 10\ntap 130 460\ndown 1 2\nmove 3 4\nup 5 6\r\n"
                    "drag 240 500 240 300 0.3\nback\nshot out.png\ndump scene.json\nbackground\n"
                    "foreground\nhost 9 Rival 12 3 kr\nquit\npopup choice 7\n",
                    cmds, err))
        << err;
    ASSERT_EQ(cmds.size(), 15u);
    EXPECT_EQ(cmds[0].kind, K::Wait);
    EXPECT_FLOAT_EQ(cmds[0].numbers[0], 3.0f);
    EXPECT_EQ(cmds[0].line, 3);
    EXPECT_EQ(cmds[2].kind, K::Tap);
    EXPECT_EQ(cmds[2].numbers, (std::vector<float>{130, 460}));
    EXPECT_EQ(cmds[5].kind, K::Up);
    EXPECT_EQ(cmds[6].kind, K::Drag);
    EXPECT_EQ(cmds[6].numbers, (std::vector<float>{240, 500, 240, 300, 0.3f}));
    EXPECT_EQ(cmds[8].file, "out.png");
    EXPECT_EQ(cmds[9].kind, K::Dump);
    EXPECT_EQ(cmds[12].kind, K::Host);
    // The message code becomes an int, while the words after it stay strings, even "12" and "3".
    EXPECT_EQ(cmds[12].code, 9);
    EXPECT_EQ(cmds[12].args, (std::vector<std::string>{"Rival", "12", "3", "kr"}));
    EXPECT_EQ(cmds[13].kind, K::Quit);
    EXPECT_EQ(cmds[14].kind, K::Popup);
    // A popup has no file; its kind is kept in the file field and its type in code.
    EXPECT_EQ(cmds[14].file, "choice");
    EXPECT_EQ(cmds[14].code, 7);
}

TEST(ScriptTest, BadLinesAreRefusedWithTheirLineNumber) {
    struct Case {
        const char* text;
        const char* expect;
    } cases[] = {
        {"jump 1 2", "line 1: unknown command"},
        {"wait\n", "line 1: wait takes 1"},
        {"tap 1\n", "tap takes 2"},
        {"\ntap 1 x", "line 2: 'x' is not a number"},
        {"wait -1", "cannot be negative"},
        {"shot", "shot needs one file name"},
        {"host", "host needs a message code"},
        {"host 1.5", "host needs a message code"},
        {"tap nan 1", "not a number"},
        {"until", "until needs play, result or choice"},
        {"until menu 3", "until needs play, result or choice"},
        {"until play 1 2", "takes at most one number"},
        {"walk -1", "not a number of at least 0"},
        {"walk 1 2", "takes at most one number"},
        {"popup alert", "popup needs a kind and a type"},
        {"popup alert x", "popup needs a kind and a type"},
        // Beyond a float: finite as a double, infinite as the float it is kept in.
        {"\nwait 1e39", "line 2: '1e39' is too large for wait"},
        {"frames 1e39", "'1e39' is too large for frames"},
        {"tap 1e39 1", "'1e39' is too large for tap"},
        {"down 1 -1e39", "'-1e39' is too large for down"},
        {"move 3.4028236e38 0", "is too large for move"},
        {"up 0 -3.4028236e38", "is too large for up"},
        {"drag 1 2 3 4 1e39", "'1e39' is too large for drag"},
        {"drag 1e39 2 3 4 1", "'1e39' is too large for drag"},
        {"walk 1e39", "'1e39' is too large for walk"},
        {"until play 1e39", "'1e39' is too large for until"},
        {"host 1e39", "host needs a message code"},
        {"popup alert 1e39", "popup needs a kind and a type"},
        // Beyond an int (counts) or a frame count in an int (times).
        {"walk 3e9", "'3e9' is too large for walk"},
        {"walk 2147483648", "too large for walk"},
        {"frames 2147483648", "too large for frames"},
        {"wait 35791395", "too large for wait"},
        {"drag 0 0 1 1 35791395", "too large for drag"},
        {"until result 35791395", "too large for until"},
    };
    for (const auto& c : cases) {
        std::vector<ScriptCommand> cmds;
        std::string err;
        EXPECT_FALSE(parseScript(c.text, cmds, err)) << c.text;
        // A fragment is enough, so rows without "line N" leave the position unchecked.
        EXPECT_NE(err.find(c.expect), std::string::npos) << c.text << " -> " << err;
    }
}

TEST(ScriptTest, NumbersAtTheTopOfTheirFieldAreTaken) {
    // The float nearest to 2147483647 is 2147483648, so this value and the refused one can be told
    // apart only before narrowing to float. 3.4028234e38 rounds to the largest finite float,
    // whereas 3.4028236e38 in the table above rounds to infinity. 1e-400 is too small even for a
    // double and becomes 0, which must not count as a range error.
    const char* lines[] = {
        "walk 2147483647",       "frames 2147483647",   "wait 35791394",
        "drag 0 0 1 1 35791394", "until play 35791394", "tap 3.4028234e38 -3.4028234e38",
        "wait 1e-400",
    };
    for (const char* line : lines) {
        std::vector<ScriptCommand> cmds;
        std::string err;
        EXPECT_TRUE(parseScript(line, cmds, err)) << line << " -> " << err;
    }
}

TEST(ScriptTest, WalkAndUntilTakeTheirOptionalNumbers) {
    std::vector<ScriptCommand> cmds;
    std::string err;
    // A number left out gives an empty vector, not a stored default, so the code that runs the
    // command can tell that none was given.
    ASSERT_TRUE(parseScript("walk\nwalk 3\nuntil play\nuntil result 2.5\nuntil choice 4\n", cmds, err))
        << err;
    ASSERT_EQ(cmds.size(), 5u);
    EXPECT_EQ(cmds[0].kind, ScriptCommand::Kind::Walk);
    EXPECT_TRUE(cmds[0].numbers.empty());
    EXPECT_EQ(cmds[1].numbers, (std::vector<float>{3}));
    EXPECT_EQ(cmds[2].kind, ScriptCommand::Kind::Until);
    // The word after "until" goes to condition, and its optional number stays in numbers.
    EXPECT_EQ(cmds[2].condition, "play");
    EXPECT_TRUE(cmds[2].numbers.empty());
    EXPECT_EQ(cmds[3].condition, "result");
    EXPECT_EQ(cmds[3].numbers, (std::vector<float>{2.5f}));
    EXPECT_EQ(cmds[4].kind, ScriptCommand::Kind::Until);
    EXPECT_EQ(cmds[4].condition, "choice");
    EXPECT_EQ(cmds[4].numbers, (std::vector<float>{4}));
}
