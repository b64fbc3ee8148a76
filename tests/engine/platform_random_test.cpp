#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "engine/platform/Clock.h"
#include "engine/platform/Random.h"

namespace {

// The generator is the C library's 48-bit one: the same seed gives the same
// numbers (so saved seeds, dumps and screenshots of a seed stay valid), also
// for seeds outside 32 bits, of which only the low 32 bits count.
struct SeedCase {
    const char* name;
    long seed;
};

void PrintTo(const SeedCase& c, std::ostream* os) {
    *os << c.name;
}

class RandomMatchesTheCLibrary : public ::testing::TestWithParam<SeedCase> {};

TEST_P(RandomMatchesTheCLibrary, SameSequenceForTheSameSeed) {
    const long seed = GetParam().seed;
    engine::Random48 ours(seed);
    srand48(seed);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(ours.next(), lrand48()) << "draw " << i;
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomMatchesTheCLibrary,
                         ::testing::Values(SeedCase{"zero", 0}, SeedCase{"one", 1}, SeedCase{"negative", -5},
                                           SeedCase{"int_max", 2147483647L},
                                           // Where long has 32 bits (armeabi-v7a) the seed is
                                           // already cut to them here, as a caller's would be.
                                           SeedCase{"above_32_bits", static_cast<long>(0x1234567890LL)},
                                           SeedCase{"a_clock_second", 1767268800L}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Random, DrawsStayBelowTwoToTheThirtyOne) {
    engine::Random48 r(99);
    for (int i = 0; i < 10000; ++i) {
        const long v = r.next();
        ASSERT_GE(v, 0);
        ASSERT_LT(static_cast<long long>(v), 1LL << 31);  // 1L << 31 overflows a 32-bit long
    }
}

TEST(Random, SeedingFromTheClockUsesItsSecondsAndOneSharedState) {
    engine::FixedClock fixed;
    fixed.setMicros(int64_t(1767268800) * 1000000 + 999999);  // the fraction does not count
    engine::setClock(&fixed);
    engine::seedRandomFromClock();
    const long first = engine::random48().next();
    const long second = engine::random48().next();
    engine::setClock(nullptr);

    engine::Random48 expected(1767268800L);
    EXPECT_EQ(first, expected.next());
    EXPECT_EQ(second, expected.next());  // the second draw continues the same state

    engine::random48().seed(1767268800L);
    EXPECT_EQ(engine::random48().next(), first);  // a test seeds the program's generator
}

}  // namespace
