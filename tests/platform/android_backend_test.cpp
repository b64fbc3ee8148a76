// The android backend built for the desktop (what libtunnelry.so links): fonts
// from a system font folder, HTTP and the writable directory saying they are not
// available on this build.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/platform/EngineThread.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Font.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Log.h"
#include "tests/support/TempDir.h"

namespace {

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
    engine::HttpClient::getInstance()->waitIdle();
    EXPECT_FALSE(called) << "completions run on the engine thread, not inside send";
    EXPECT_EQ(engine::runPostedTasks(), 1u);
    ASSERT_TRUE(called);
    EXPECT_FALSE(seen.succeed);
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
    auto inked = [&](const std::string& text) {
        engine::TextBitmap bitmap;
        EXPECT_TRUE(font->render(text, layout, bitmap));
        size_t n = 0;
        for (uint8_t a : bitmap.alpha) n += a > 128;
        return n;
    };
    ASSERT_EQ(::symlink("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
                        fonts.file("NotoSansCJK-Regular.ttc").c_str()),
              0);
    EXPECT_GT(inked("한글"), 20u);
    ::unsetenv("GAME_SYSTEM_FONT_DIR");
}

TEST(AndroidBackend, WritableDirectoryUnsetByTheHostIsLogged) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    testing_support::TempDir tmp, xdg, set;
    const char* oldTmp = std::getenv("TMPDIR");
    const std::string savedTmp = oldTmp ? oldTmp : "";
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("TMPDIR", tmp.path().c_str(), 1);
    {
        LogCapture log;
        files->setWritablePath("");
        EXPECT_EQ(files->getWritablePath(), tmp.file("tunnelry/"));
        EXPECT_TRUE(log.has("files: the host set no writable directory"));
    }
    {
        // A desktop JVM that loads the library names one the desktop way.
        LogCapture log;
        ::setenv("XDG_DATA_HOME", xdg.path().c_str(), 1);
        files->setWritablePath("");
        EXPECT_EQ(files->getWritablePath(), xdg.file("tunnelry/"));
        EXPECT_FALSE(log.has("writable directory"));
    }
    files->setWritablePath(set.path());
    EXPECT_EQ(files->getWritablePath(), set.path());
    if (oldTmp)
        ::setenv("TMPDIR", savedTmp.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

}  // namespace
