// Every line a popup shows fits inside its frame, in every language, measured
// with the game's own font as the popups draw it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/core/Label.h"
#include "shell/StringUtil.h"
#include "tests/support/TestRuntime.h"

namespace {

// The popups' frames are 400 points wide; the scale-9 border takes 18 points
// on each side.
constexpr float kInnerWidth = 400 - 2 * 18;

struct Text {
    const char* key;
    float fontSize;
};
// Each key the program shows, at the size of the popup that shows it.
const Text kTexts[] = {
    {"ALERT_ENEMY_LEFT", 24},       {"ALERT_FAIL_CREATE_ROOM", 24},  {"ALERT_NETWORK_ERROR", 24},
    {"GO_TO_MAIN_DESCRIPTION", 24}, {"RESTART_DESCRIPTION", 24},     {"QUIT_APPLICATION", 24},
    {"VERSION_CHECK_STRONG", 24},   {"VERSION_CHECK", 24},           {"INVITED_FRIEND", 24},
    {"ALERT_PING_CHECK", 24},       {"GPLUS_LOGIN_DESCRIPTION", 30},
};

TEST(TextWidthTest, EveryPopupLineFitsItsFrameInEveryLanguage) {
    testing_support::TestRuntime rt;
    for (const char* language : {"kr", "jp", "en"}) {
        StringUtil* texts = StringUtil::instance();
        texts->clear();
        texts->loadTxt(language);
        for (const Text& t : kTexts) {
            SCOPED_TRACE(std::string(language) + " " + t.key);
            ASSERT_TRUE(texts->hasText(t.key));
            std::istringstream lines(texts->getText(t.key));
            std::string line;
            int count = 0;
            while (std::getline(lines, line)) {
                ++count;
                engine::RefPtr<engine::Label> label = engine::Label::create(line, "Arial", t.fontSize);
                ASSERT_TRUE(label);
                EXPECT_LE(label->getContentSize().width, kInnerWidth) << "\"" << line << "\"";
            }
            EXPECT_GT(count, 0);
            EXPECT_LE(count, t.fontSize == 30 ? 5 : 4) << "more lines than the frame holds above its buttons";
        }
    }
    StringUtil::instance()->clear();
}

// The question over the required update's yes and no (no ends the game).
TEST(TextWidthTest, RequiredUpdateAsksAQuestion) {
    testing_support::TestRuntime rt;
    for (const char* language : {"kr", "jp", "en"}) {
        SCOPED_TRACE(language);
        StringUtil::instance()->clear();
        StringUtil::instance()->loadTxt(language);
        const std::string text = StringUtil::instance()->getText("VERSION_CHECK_STRONG");
        EXPECT_TRUE(text.find('?') != std::string::npos || text.find("？") != std::string::npos) << text;
    }
    StringUtil::instance()->clear();
}

}  // namespace
