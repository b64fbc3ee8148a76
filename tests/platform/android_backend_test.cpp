// The android backend built for the desktop (what libtunnelry.so links): fonts
// from a system font folder, HTTP and the writable directory saying they are not
// available on this build.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/EngineThread.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Font.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Log.h"
#include "engine/platform/SaveWriter.h"
#include "engine/platform/UserDefault.h"
#include "tests/support/TempDir.h"

namespace {

// Collects the engine's log lines while it is in scope. The sink keeps a pointer to this object,
// so it must not be copied or moved. The destructor sets the sink to null instead of putting an
// earlier one back, so two captures cannot be nested.
struct LogCapture {
    std::vector<std::string> lines;
    LogCapture() {
        engine::setLogSink([this](const std::string& l) { lines.push_back(l); });
    }
    ~LogCapture() { engine::setLogSink(nullptr); }
    bool has(const std::string& text) const {
        for (const auto& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST(AndroidBackend, HttpFailsAtOnceAndSaysItIsNotAvailable) {
    LogCapture log;
    // Tasks left by an earlier test would be counted by runPostedTasks below, which must return
    // exactly 1.
    engine::clearPostedTasks();
    bool called = false;
    engine::HttpResponse seen;
    engine::HttpRequest request;
    request.url = "http://127.0.0.1:9/";
    request.tag = "probe";
    request.callback = [&](const engine::HttpResponse& r) {
        called = true;
        seen = r;
    };
    engine::HttpClient::getInstance()->send(std::move(request));
    // Once the client is idle the completion has been posted, so neither the unset flag nor the
    // task count below depends on timing.
    engine::HttpClient::getInstance()->waitIdle();
    EXPECT_FALSE(called) << "completions run on the engine thread, not inside send";
    EXPECT_EQ(engine::runPostedTasks(), 1u);
    ASSERT_TRUE(called);
    EXPECT_FALSE(seen.succeed);
    // Status 0 means that no HTTP answer came at all.
    EXPECT_EQ(seen.responseCode, 0);
    EXPECT_EQ(seen.tag, "probe");
    EXPECT_NE(seen.errorBuffer.find("not available on this build"), std::string::npos);
    EXPECT_TRUE(log.has("http: not available on this build"));
}

TEST(AndroidBackend, FontsComeFromTheSystemFontFolderWithTheCjkFallback) {
    testing_support::TempDir fonts;
    ASSERT_EQ(::setenv("GAME_SYSTEM_FONT_DIR", fonts.path().c_str(), 1), 0);
    LogCapture log;
    // An empty folder: no font, and the log says why.
    EXPECT_EQ(engine::Font::get("Arial"), nullptr);
    EXPECT_TRUE(log.has("not available on this build"));

    // The font is looked up by file name, so any real face linked under this name will do. symlink
    // succeeds even when its target is missing; on a machine without the Liberation fonts it is
    // the check on font below that fails.
    ASSERT_EQ(::symlink("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                        fonts.file("Roboto-Regular.ttf").c_str()),
              0);
    engine::Font* font = engine::Font::get("sans-serif");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->filePath(), fonts.file("Roboto-Regular.ttf"));
    EXPECT_GT(font->lineWidth("Tunnelry", 20), 0);

    // Hangul, which the main face lacks, comes from the folder's CJK font.
    engine::TextLayout layout;
    layout.fontSize = 24;
    // Counts the pixels with alpha above 128, so faint edges do not count and a blank rendering
    // gives 0.
    auto inked = [&](const std::string& text) {
        engine::TextBitmap bitmap;
        EXPECT_TRUE(font->render(text, layout, bitmap));
        size_t n = 0;
        for (uint8_t a : bitmap.alpha) n += a > 128;
        return n;
    };
    // The link is made after the main face was loaded, so the fallback has to be found when text
    // needs it, not when the font is opened.
    ASSERT_EQ(::symlink("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
                        fonts.file("NotoSansCJK-Regular.ttc").c_str()),
              0);
    EXPECT_GT(inked("한글"), 20u);
    ::unsetenv("GAME_SYSTEM_FONT_DIR");
}

TEST(AndroidBackend, NoWritableDirectoryUntilTheHostGivesOneAndNothingIsSavedMeanwhile) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // cwd and elsewhere must stay empty; set is the folder the host hands over at the end.
    testing_support::TempDir cwd, elsewhere, set;
    char old[4096];
    ASSERT_NE(::getcwd(old, sizeof old), nullptr);
    // With no folder, a bare name such as leveldata.dat would be created in the current directory,
    // so that is pointed at an empty folder which can be checked.
    ASSERT_EQ(::chdir(cwd.path().c_str()), 0);
    // A desktop would fall back to these; a phone has none of them.
    ::setenv("XDG_DATA_HOME", elsewhere.path().c_str(), 1);
    ::setenv("TMPDIR", elsewhere.path().c_str(), 1);
    {
        LogCapture log;
        // An empty path puts the shared FileUtils back into the state of having no folder,
        // whatever ran before.
        files->setWritablePath("");
        EXPECT_EQ(files->getWritablePath(), "");
        // Asked again on purpose: the message counted below must not be repeated.
        EXPECT_EQ(files->getWritablePath(), "");
        EXPECT_EQ(files->writableFile("leveldata.dat"), "");
        // Every way a save is written refuses the file of no folder.
        EXPECT_FALSE(engine::writeFileAtomic(files->writableFile("devadozRec.dat"), "x"));
        engine::saveFileAtomic(files->writableFile("leveldata.dat"), std::string(1000, '\1'));
        engine::AtomicFileBatch batch;
        EXPECT_FALSE(batch.add(files->writableFile("info.dat"), "x", 1));
        EXPECT_FALSE(batch.commit());
        // Dropping the instance makes the next getInstance start while there is no folder.
        engine::UserDefault::destroyInstance();
        engine::UserDefault::getInstance()->setIntegerForKey("clearLevel", 5);
        engine::UserDefault::getInstance()->flush();
        // Saves still pending would otherwise reach the disk after the folders were checked.
        engine::drainSaves();
        size_t said = 0;
        // find gives 0 only for a line that starts with this text, and each such line adds 1.
        for (const auto& l : log.lines) said += l.find("files: the host has given no files folder yet") == 0;
        EXPECT_EQ(said, 1u) << "said once per run, not at every look-up";
    }
    EXPECT_TRUE(std::filesystem::is_empty(cwd.path()));
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));

    files->setWritablePath(set.path());
    EXPECT_EQ(files->getWritablePath(), set.path());
    EXPECT_EQ(files->writableFile("leveldata.dat"), set.file("leveldata.dat"));
    // The instance made without a folder must not be carried into later tests.
    engine::UserDefault::destroyInstance();
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("TMPDIR");
    ASSERT_EQ(::chdir(old), 0);
}

}  // namespace
