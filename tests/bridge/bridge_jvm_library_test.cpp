// The shipped shared library in a real JVM: System.load runs its JNI_OnLoad,
// and the host class's native methods bind to its exported functions by name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "JvmSupport.h"
#include "tests/support/TempDir.h"

namespace {

TEST(SharedLibraryInJvm, ExportedMethodsBindByName) {
    testing_support::TempDir data;
    JNIEnv* env = jvm_support::env();
    ASSERT_NE(env, nullptr);
    jclass cls = jvm_support::hostClass(env);
    ASSERT_NE(cls, nullptr);

    const char* lib = std::getenv("BRIDGE_LIBRARY");
    if (!lib || !*lib) lib = BRIDGE_LIBRARY;
    jstring path = env->NewStringUTF(lib);
    env->CallStaticVoidMethod(cls, env->GetStaticMethodID(cls, "loadLibrary", "(Ljava/lang/String;)V"), path);
    jvm_support::expectNoException(env);
    // The host's files folder: the library's writable directory.
    jclass renderer = env->FindClass("com/vantrel/engine/GameRenderer");
    jvm_support::expectNoException(env);
    ASSERT_NE(renderer, nullptr);
    jstring none = env->NewStringUTF("");
    jstring folder = env->NewStringUTF(data.path().c_str());
    env->CallStaticVoidMethod(
        renderer,
        env->GetStaticMethodID(renderer, "nativeSetPaths", "(Ljava/lang/String;Ljava/lang/String;)V"), none,
        folder);
    jvm_support::expectNoException(env);

    auto call = [&](const char* name, const char* sig, auto... args) {
        env->CallStaticVoidMethod(cls, env->GetStaticMethodID(cls, name, sig), args...);
        jvm_support::expectNoException(env);
    };
    auto counts = [&] {
        auto arr = static_cast<jintArray>(
            env->CallStaticObjectMethod(cls, env->GetStaticMethodID(cls, "readCounts", "()[I")));
        jvm_support::expectNoException(env);
        std::vector<int> v(3);
        env->GetIntArrayRegion(arr, 0, 3, reinterpret_cast<jint*>(v.data()));
        env->DeleteLocalRef(arr);
        return v;
    };
    EXPECT_EQ(counts(), (std::vector<int>{1, 0, 0}));  // a fresh play state and record
    call("java2cppInt", "(II)V", 9, 321);
    call("java2cppInt2", "(III)V", 58, 6, 2);
    call("java2cpp", "(I)V", 2);
    call("java2cppString", "(ILjava/lang/String;)V", 29, path);
    call("java2cppReceivePosition", "(IIII)V", 12, 1, 2, 3);
    EXPECT_EQ(counts(), (std::vector<int>{321, 6, 2}));

    // The cloud counts were saved in the library's key-value store, on disk
    // once the host has paused the game (code 16 drains the save writer).
    call("java2cpp", "(I)V", 16);
    std::ifstream store(data.path() + "UserDefault.kv");
    std::string text((std::istreambuf_iterator<char>(store)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("winCount\t6"), std::string::npos) << text;
    env->DeleteLocalRef(path);
    env->DeleteLocalRef(none);
    env->DeleteLocalRef(folder);
    env->DeleteLocalRef(renderer);
    env->DeleteLocalRef(cls);
}

}  // namespace
