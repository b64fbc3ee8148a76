#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "records/TextCut.h"

namespace {

struct Case {
    const char* name;
    std::string in;
    size_t capacity;
    std::string want;
};

// One table for the game's one cut: cutTextInto (texts from outside into
// fixed buffers) and cutTextLength (the text tables' entries, a byte range
// without a terminator) keep the same bytes.
TEST(TextCut, CutsToCapacityWithoutSplittingCharacters) {
    const std::string hangul = "\xEA\xB9\x80";         // 3 bytes
    const std::string emoji = "\xF0\x9F\x98\x80";      // 4 bytes
    const std::string eAcute = "\xC3\xA9";             // 2 bytes
    const std::string highSurrogate = "\xED\xA0\xBD";  // a UTF-16 pair written as two 3-byte sequences
    const std::string lowSurrogate = "\xED\xB8\x80";
    const Case cases[] = {
        {"fits", "OTHER", 20, "OTHER"},
        {"exactly capacity - 1", std::string(19, 'a'), 20, std::string(19, 'a')},
        {"one byte too long", std::string(20, 'a'), 20, std::string(19, 'a')},
        {"much too long", std::string(5000, 'a'), 5, "aaaa"},
        {"empty", "", 5, ""},
        {"three-byte char fits", "ab" + hangul, 6, "ab" + hangul},
        {"three-byte char split after 1", "abc" + hangul, 5, "abc"},
        {"three-byte char split after 2", "ab" + hangul + "x", 5, "ab"},
        {"four-byte char split", "a" + emoji, 4, "a"},
        {"four-byte char split after 3", "a" + emoji, 5, "a"},
        {"four-byte char whole", "a" + emoji + "b", 6, "a" + emoji},
        {"two-byte chars", eAcute + eAcute + eAcute, 6, eAcute + eAcute},
        {"korean name of 25 chars",
         [&] {
             std::string s;
             for (int i = 0; i < 25; ++i) s += hangul;
             return s;
         }(),
         20, hangul + hangul + hangul + hangul + hangul + hangul},
        {"continuation garbage kept", std::string(10, '\x80'), 5, std::string(4, '\x80')},
        {"lead byte of a cut sequence dropped", "abc\xE0\xA0", 5, "abc"},
        {"stray lead bytes kept", "\xFF\xFE\xFD\xFC\xFB", 4, "\xFF\xFE\xFD"},
        {"surrogate pair split", "ab" + highSurrogate + lowSurrogate, 7, "ab"},
        {"surrogate pair whole", "ab" + highSurrogate + lowSurrogate, 9, "ab" + highSurrogate + lowSurrogate},
        {"capacity 1", "abc", 1, ""},
        // The text table's value buffer: at most 998 bytes are kept.
        {"table value of exactly the limit", std::string(998, 'v'), 999, std::string(998, 'v')},
        {"table value one byte over", std::string(999, 'v'), 999, std::string(998, 'v')},
        {"table value of 400 three-byte chars",
         [&] {
             std::string s;
             for (int i = 0; i < 400; ++i) s += hangul;
             return s;
         }(),
         999,
         [&] {
             std::string s;
             for (int i = 0; i < 332; ++i) s += hangul;  // 996 bytes, not 998
             return s;
         }()},
    };
    for (const Case& c : cases) {
        std::string buf(c.capacity + 8, '#');  // guard bytes after the buffer
        size_t kept = cutTextInto(&buf[0], c.capacity, c.in.c_str());
        EXPECT_EQ(std::string(buf.c_str()), c.want) << c.name;
        EXPECT_EQ(kept, c.want.size()) << c.name;
        EXPECT_EQ(buf.substr(c.capacity), std::string(8, '#')) << c.name << ": wrote past the buffer";
        // The same cut of the bytes alone, with nothing readable after them.
        const std::vector<char> range(c.in.begin(), c.in.end());
        EXPECT_EQ(cutTextLength(range.data(), range.size(), c.capacity - 1), c.want.size()) << c.name;
    }
}

TEST(TextCut, ReadsNoMoreThanTheCapacity) {
    // The source has no terminator inside the readable bytes: only 6 may be read.
    char src[6] = {'a', 'b', 'c', 'd', 'e', 'f'};
    char dst[6];
    EXPECT_EQ(cutTextInto(dst, src), 5u);
    EXPECT_STREQ(dst, "abcde");
}

TEST(TextCut, NullSourceAndZeroCapacity) {
    char dst[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(cutTextInto(dst, nullptr), 0u);
    EXPECT_STREQ(dst, "");
    dst[0] = 'x';
    EXPECT_EQ(cutTextInto(dst, 0, "abc"), 0u);
    EXPECT_EQ(dst[0], 'x');
}

TEST(TextCut, AnyBytesNeverOverrun) {
    // Every byte value in every position of short texts, into small buffers.
    for (int cap = 1; cap <= 6; ++cap) {
        for (int b = 1; b < 256; ++b) {
            for (int pos = 0; pos < 8; ++pos) {
                std::string in(8, '\xE2');
                in[static_cast<size_t>(pos)] = static_cast<char>(b);
                std::string buf(static_cast<size_t>(cap) + 4, '#');
                size_t kept = cutTextInto(&buf[0], static_cast<size_t>(cap), in.c_str());
                ASSERT_LT(kept, static_cast<size_t>(cap));
                ASSERT_EQ(buf[kept], '\0');
                ASSERT_EQ(buf.substr(static_cast<size_t>(cap)), "####");
                ASSERT_EQ(0, std::memcmp(buf.data(), in.data(), kept));
            }
        }
    }
}

}  // namespace
