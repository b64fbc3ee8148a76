/*
 * Runs a table of locale strings, null and empty included, through languageFromLocale and compares
 * each resulting language code.
 */
#include <gtest/gtest.h>

#include "Runner.h"

namespace {

TEST(RunnerLocaleTest, KoreanAndJapaneseHaveTheirOwnLanguageEverythingElseIsEnglish) {
    // kok_IN must give en though it starts with ko, so matching just the first two letters would
    // fail.
    const struct {
        const char* locale;
        const char* language;
    } cases[] = {
        {"ko_KR.UTF-8", "kr"}, {"ko", "kr"}, {"ja_JP.UTF-8", "jp"}, {"ja_JP", "jp"}, {"fr_FR.UTF-8", "en"},
        {"en_US.UTF-8", "en"}, {"C", "en"},  {"ko@x", "kr"},        {"", "en"},      {nullptr, "en"},
        {"kok_IN", "en"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(desktop::languageFromLocale(c.locale), c.language) << (c.locale ? c.locale : "null");
}

}  // namespace
