// The shipped library in a real JVM, driven as the app drives it: the host's
// renderer class passes the app's package and files folder (nativeSetPaths),
// creates the GL surface (nativeInit, here on a headless EGL pbuffer current on
// this thread), draws frames (nativeRender) and passes touches (nativeTouch).
// The content comes from the package; a stage clear is saved in the files
// folder the host gave, and nowhere else; nothing is saved before it arrives.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "JvmSupport.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/egl/HeadlessSurface.h"
#include "tests/support/TempDir.h"

namespace {

std::string readFile(const std::string& path) {
    std::vector<uint8_t> data;
    (void)engine::readWholeFile(path, data);  // a missing file reads as no bytes
    return std::string(data.begin(), data.end());
}

// Files (recursively) under a folder.
size_t countFiles(const std::string& dir) {
    std::vector<std::string> found;
    const std::string cmd = "find '" + dir + "' -type f 2>/dev/null | wc -l";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return 0;
    size_t n = 0;
    if (std::fscanf(p, "%zu", &n) != 1) n = 0;
    ::pclose(p);
    return n;
}

class HostDrivenLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        // Where a fallback would write: the working folder, TMPDIR, XDG_DATA_HOME, HOME.
        // TearDown puts the process's own back, so that the next test of the
        // same process makes its folders where it would have.
        char here[4096];
        ASSERT_NE(::getcwd(here, sizeof here), nullptr);
        savedCwd = here;
        for (const char* name : kRedirected) {
            const char* value = std::getenv(name);
            savedEnv.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        ASSERT_EQ(::chdir(cwd.path().c_str()), 0);
        ::setenv("TMPDIR", tmp.path().c_str(), 1);
        ::setenv("XDG_DATA_HOME", tmp.path().c_str(), 1);
        ::setenv("HOME", tmp.path().c_str(), 1);
        // The phone's system font folder, with the faces the desktop runner draws with.
        ASSERT_EQ(::symlink("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                            fonts.file("Roboto-Regular.ttf").c_str()),
                  0);
        ::setenv("GAME_SYSTEM_FONT_DIR", fonts.path().c_str(), 1);
        env = jvm_support::env();
        ASSERT_NE(env, nullptr);
        host = jvm_support::hostClass(env);
        renderer = env->FindClass("com/vantrel/engine/GameRenderer");
        jvm_support::expectNoException(env);
        ASSERT_NE(renderer, nullptr);
        const char* lib = std::getenv("BRIDGE_LIBRARY");
        if (!lib || !*lib) lib = BRIDGE_LIBRARY;
        jstring path = env->NewStringUTF(lib);
        env->CallStaticVoidMethod(host, env->GetStaticMethodID(host, "loadLibrary", "(Ljava/lang/String;)V"),
                                  path);
        jvm_support::expectNoException(env);
        env->DeleteLocalRef(path);
    }
    void TearDown() override {
        if (!savedCwd.empty()) {
            EXPECT_EQ(::chdir(savedCwd.c_str()), 0);
        }
        for (const auto& [name, value] : savedEnv) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    template <typename... Args>
    void call(jclass cls, const char* name, const char* sig, Args... args) {
        env->CallStaticVoidMethod(cls, env->GetStaticMethodID(cls, name, sig), args...);
        jvm_support::expectNoException(env);
    }
    void setPaths(const std::string& package, const std::string& files) {
        jstring p = env->NewStringUTF(package.c_str());
        jstring f = env->NewStringUTF(files.c_str());
        call(renderer, "nativeSetPaths", "(Ljava/lang/String;Ljava/lang/String;)V", p, f);
        env->DeleteLocalRef(p);
        env->DeleteLocalRef(f);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) call(renderer, "nativeRender", "(F)V", jfloat(1.0f / 60.0f));
    }
    // The recorded input: design points on a 480 x 800 surface (window pixels
    // have their origin top left).
    void replay(const std::string& script) {
        std::istringstream in(script);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string what;
            if (!(words >> what) || what[0] == '#') continue;
            if (what == "frames") {
                int n = 0;
                words >> n;
                frames(n);
                continue;
            }
            float x = 0, y = 0;
            words >> x >> y;
            const int phase = what == "down" ? 0 : what == "move" ? 1 : 2;
            call(renderer, "nativeTouch", "(IIFF)V", jint(phase), jint(0), jfloat(x), jfloat(800.0f - y));
        }
    }

    static constexpr const char* kRedirected[] = {"TMPDIR", "XDG_DATA_HOME", "HOME", "GAME_SYSTEM_FONT_DIR"};
    std::string savedCwd;
    std::vector<std::pair<std::string, std::optional<std::string>>> savedEnv;
    testing_support::TempDir cwd, tmp, files, fonts;
    JNIEnv* env = nullptr;
    jclass host = nullptr;
    jclass renderer = nullptr;
};

TEST_F(HostDrivenLibrary, StageClearFromThePackageIsSavedInTheHostsFilesFolder) {
    std::unique_ptr<engine::HeadlessSurface> surface = engine::HeadlessSurface::create(480, 800);
    ASSERT_NE(surface, nullptr);
    ASSERT_TRUE(surface->makeCurrent());

    setPaths(CONTENT_PACKAGE, files.path());
    call(renderer, "nativeInit", "(II)V", jint(480), jint(800));
    const std::string touches = readFile(STAGE1_TOUCHES);
    ASSERT_FALSE(touches.empty());
    replay(touches);
    frames(60);
    call(renderer, "nativeOnPause", "()V");  // the activity pauses: every save on disk

    const std::string grades = readFile(files.file("leveldata.dat"));
    ASSERT_EQ(grades.size(), 1000u) << "stage 1 was not cleared, or not saved in the files folder";
    EXPECT_GE(grades[1], 1);
    const std::string store = readFile(files.file("UserDefault.kv"));
    EXPECT_NE(store.find("clearLevel\t1"), std::string::npos) << store;
    EXPECT_NE(store.find("appStartCounter\t1"), std::string::npos) << store;
    // Nothing anywhere else.
    EXPECT_EQ(countFiles(cwd.path()), 0u);
    EXPECT_EQ(countFiles(tmp.path()), 0u);

    // Folders passed again once the game runs are refused: the record loaded
    // from the first folder is never written over another.
    testing_support::TempDir other;
    setPaths(CONTENT_PACKAGE, other.path());
    call(renderer, "nativeOnResume", "()V");
    call(host, "java2cppInt2", "(III)V", jint(58), jint(7), jint(3));  // the host's cloud counts: saves
    frames(2);
    call(renderer, "nativeOnPause", "()V");
    EXPECT_EQ(countFiles(other.path()), 0u);
    EXPECT_NE(readFile(files.file("UserDefault.kv")).find("winCount\t7"), std::string::npos);
}

TEST_F(HostDrivenLibrary, NothingIsSavedBeforeTheHostGivesItsFilesFolder) {
    // The host's cloud counts arrive before any folder: the record saves.
    call(host, "java2cppInt2", "(III)V", jint(58), jint(6), jint(2));
    call(host, "java2cpp", "(I)V", jint(16));  // the host's pause: drains the save writer
    EXPECT_EQ(countFiles(cwd.path()), 0u);
    EXPECT_EQ(countFiles(tmp.path()), 0u);
}

}  // namespace
