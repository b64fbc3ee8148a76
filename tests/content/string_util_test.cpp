/*
 * Checks the reader of language texts, which turns "[KEY]value" entries into a table. The parsing
 * cases go through one helper that empties the shared instance, feeds it a text and returns the
 * table. Other tests call the static helpers directly on plain buffers, or load a real file
 * through the search paths. Together they fix how entries are trimmed, cut to length and ended.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "engine/platform/FileUtils.h"
#include "shell/StringUtil.h"
#include "tests/support/TempDir.h"

namespace {

using Table = std::map<std::string, std::string>;

// Returns a copy, so a result stays valid when the next call clears the shared instance. The size
// is passed along so that a zero byte inside the text reaches the reader.
Table parse(const std::string& text) {
    StringUtil* util = StringUtil::instance();
    util->clear();
    util->addEntries(text.data(), text.size());
    return util->texts();
}

struct ParseCase {
    const char* name;
    std::string text;
    Table expected;
};

// gtest finds this by its name and prints the case name in failures instead of the raw bytes of
// the struct.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

// A value runs up to the next '[', so a ']' within it is kept. A zero byte or 0xFD ends the whole
// text, and a key not closed by then adds no entry.
class StringUtilParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(StringUtilParse, GivesTheEntries) {
    EXPECT_EQ(parse(GetParam().text), GetParam().expected);
}

// The length is given because "\0" read as a C string would be empty.
const std::string kNul("\0", 1);

// Leading whitespace goes, and a trailing run shrinks to its first byte: "Hello \r\n" becomes
// "Hello ". The bytes 0x85 and 0xA0 count as whitespace too, yet a character ending in them must
// stay whole. In "선 \r\n" the run already starts at the 0xA0 of the character, so the space after
// it goes.
INSTANTIATE_TEST_SUITE_P(
    Cases, StringUtilParse,
    ::testing::Values(
        ParseCase{"TwoEntries", "[A]x[B]y", {{"A", "x"}, {"B", "y"}}},
        ParseCase{"LinesKeepOneTrailingBreak",
                  "[A]\nLine one\nLine two\n[B]",
                  {{"A", "Line one\nLine two\n"}, {"B", ""}}},
        ParseCase{"OnlySpacesGiveEmpty", "[A]   [B]z", {{"A", ""}, {"B", "z"}}},
        ParseCase{"TrailingRunKeepsItsFirstByte", "[A]Hello \r\n", {{"A", "Hello "}}},
        ParseCase{"ClosingBracketInValue", "[A]x]y", {{"A", "x]y"}}}, ParseCase{"OpenKeyAlone", "[A", {}},
        ParseCase{"JunkBeforeFirstKey", "junk[A]x", {{"A", "x"}}},
        ParseCase{"UnclosedKeyEndsReading", "[A]x[B y", {{"A", "x"}}},
        ParseCase{"KeyIsTrimmed", "[\t KEY]v[ K2 \n]w", {{"KEY", "v"}, {"K2 ", "w"}}},
        ParseCase{"KeysAreCaseSensitive", "[a]1[A]2", {{"a", "1"}, {"A", "2"}}},
        ParseCase{"LaterEntryReplaces", "[A]1[B]2[A]3", {{"A", "3"}, {"B", "2"}}},
        ParseCase{"TextEndsAtZeroByte", "[A]x" + kNul + "[B]y", {{"A", "x"}}},
        ParseCase{"TextEndsAtFD", "[A]x\xFD[B]y", {{"A", "x"}}}, ParseCase{"FDInsideKey", "[A\xFD]x", {}},
        // "입" ends in 0x85, "선" in 0xA0, "堅" in A0 85.
        ParseCase{"KoreanEnding85", "[A]입[B]선", {{"A", "입"}, {"B", "선"}}},
        ParseCase{"KoreanEnding85ThenBreak",
                  "[A]회원 가입\n[B]연결 대기 중선 \r\n",
                  {{"A", "회원 가입"}, {"B", "연결 대기 중선"}}},
        ParseCase{"JapaneseTwoWhitespaceLikeBytes",
                  "[A]堅[B]堅\n\n[C]意志堅 ",
                  {{"A", "堅"}, {"B", "堅"}, {"C", "意志堅"}}},
        ParseCase{"LoneNbspByteIsWhitespace", "[A]x \xA0\xA0[B]\x85y", {{"A", "x "}, {"B", "y"}}}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(StringUtil, OverlongKeyAndValueAreCutToTheirLimits) {
    const std::string longKey(150, 'K');
    const std::string longValue(1500, 'v');
    Table t = parse("[" + longKey + "]" + longValue + "[B]after");
    EXPECT_EQ(t.count(longKey.substr(0, StringUtil::kMaxKeyBytes)), 1u);
    // Looking up a missing key here would yield an empty value, so this also proves that the key
    // was cut to 98 bytes.
    EXPECT_EQ(t[longKey.substr(0, 98)], std::string(998, 'v'));
    EXPECT_EQ(t["B"], "after");  // reading goes on after the cut entry
}

TEST(StringUtil, CutValueDoesNotSplitACharacter) {
    std::string korean;
    for (int i = 0; i < 400; ++i) korean += "한";  // 3 bytes each
    Table t = parse("[A]" + korean);
    ASSERT_EQ(t["A"].size(), 996u);  // 332 whole characters, not 998 bytes
    EXPECT_EQ(t["A"], korean.substr(0, 996));
}

TEST(StringUtil, ValueOfExactlyTheLimitIsKept) {
    const std::string value(998, 'v');
    EXPECT_EQ(parse("[A]" + value)["A"], value);
}

TEST(StringUtil, TrimHelpers) {
    char buf[16] = "  ab  ";
    int len = 6;
    StringUtil::utf8_trim(buf, len);
    EXPECT_EQ(std::string(buf, static_cast<size_t>(len)), "ab ");
    EXPECT_EQ(std::string(buf), "ab ");  // freed bytes are cleared
    char nothing[4] = "";
    int zero = 0;
    StringUtil::utf8_trim(nothing, zero);
    EXPECT_EQ(zero, 0);
    // The literal is split because the hex escape would otherwise swallow the letters "def".
    EXPECT_EQ(StringUtil::getSize("abc\xFD"
                                  "def"),
              3);
    EXPECT_EQ(StringUtil::NonEscapedIndexOf("ab[c\xFD[", 0, '['), 2);
    // From index 3 the search meets 0xFD at 4 before the bracket at 5, and gives up.
    EXPECT_EQ(StringUtil::NonEscapedIndexOf("ab[c\xFD[", 3, '['), -1);
}

TEST(StringUtil, GetNextKeyValuePairReportsPositions) {
    char key[StringUtil::kKeyBufferSize] = {};
    char value[StringUtil::kValueBufferSize] = {};
    const char* text = "xx[K]v [L]w";
    // The result is the index where the next entry starts, to be passed in as the next start: 7 is
    // the '[' of L, 11 the end of the text, and -1 means no entry is left.
    EXPECT_EQ(StringUtil::getNextKeyValuePair(text, 0, key, value), 7);
    EXPECT_STREQ(key, "K");
    EXPECT_STREQ(value, "v ");
    EXPECT_EQ(StringUtil::getNextKeyValuePair(text, 7, key, value), 11);
    EXPECT_STREQ(value, "w");
    EXPECT_EQ(StringUtil::getNextKeyValuePair(text, 11, key, value), -1);
}

TEST(StringUtil, MissingKeyGivesEmptyText) {
    parse("[A]x");
    EXPECT_EQ(StringUtil::instance()->getText("NOT_THERE"), "");
    EXPECT_EQ(StringUtil::instance()->getText(nullptr), "");
    EXPECT_FALSE(StringUtil::instance()->hasText("NOT_THERE"));
}

TEST(StringUtil, LoadTxtReadsTheLanguageFileThroughTheSearchPaths) {
    testing_support::TempDir dir;
    {
        std::ofstream out(dir.file("xx.txt"), std::ios::binary);
        // The text starts with a UTF-8 byte order mark, which must not end up in a key or value.
        // The inner block closes the stream, so the file is complete before it is read.
        out << "\xEF\xBB\xBF[GREETING]\nHello\n[BYE] Bye";
    }
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // The search paths are shared by the whole process, so they are put back once both loads are
    // done.
    const std::vector<std::string> saved = files->getSearchPaths();
    files->setSearchPaths({dir.path()});
    StringUtil* util = StringUtil::instance();
    util->clear();
    util->loadTxt("xx");
    util->loadTxt("missing");  // unreadable: adds nothing, keeps what is there
    files->setSearchPaths(saved);
    EXPECT_EQ(util->getText("GREETING"), "Hello\n");
    EXPECT_EQ(util->getText("BYE"), "Bye");
    EXPECT_EQ(util->texts().size(), 2u);
}

}  // namespace
