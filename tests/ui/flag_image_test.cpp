// A country reported by the host becomes a flag picture name only when it is
// two ASCII letters with a picture of its own.
#include <gtest/gtest.h>

#include "tests/support/TestRuntime.h"
#include "ui/FlagImage.h"

namespace {

TEST(FlagImageTest, OnlyTwoLettersWithAPictureNameAFlag) {
    testing_support::TestRuntime rt;
    const struct {
        const char* country;
        const char* image;
    } cases[] = {
        {"kr", "flag/kr.png"},
        {"jp", "flag/jp.png"},
        {"us", "flag/us.png"},
        {"zz", "flag/none.png"},  // two letters, no picture
        {"none", "flag/none.png"},
        {"", "flag/none.png"},
        {"k", "flag/none.png"},
        {"kr ", "flag/none.png"},
        {"..", "flag/none.png"},
        {"k/", "flag/none.png"},
        {"\xed\x95\x9c", "flag/none.png"},  // one Korean letter: three bytes, not ASCII
        {"k\xc3", "flag/none.png"},
        {nullptr, "flag/none.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.country ? c.country : "(null)");
        EXPECT_EQ(flagImageFor(c.country), c.image);
    }
}

}  // namespace
