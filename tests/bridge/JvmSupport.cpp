/*
 * Runs a real Java VM inside the test process and gives the tests small helpers for talking to the
 * host class. The first call to vm() or env() starts the VM, and two globals keep it and its
 * environment for later calls. The helpers that look up or call Java code end in
 * expectNoException, which turns a pending exception into a test failure.
 */
#include "JvmSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

// The JVM uses SIGSEGV itself and keeps its allocations to the end.
extern "C" const char* __asan_default_options() {
    return "handle_segv=0:detect_leaks=0";
}

namespace jvm_support {
namespace {
JavaVM* g_vm = nullptr;
// Belongs to the thread that created the VM; JNI does not let another thread use it.
JNIEnv* g_env = nullptr;
}  // namespace

JavaVM* vm() {
    if (g_vm) return g_vm;
    const char* cp = std::getenv("BRIDGE_CLASS_PATH");
    // An empty variable counts as unset and gives way to the compiled-in path. The string has to
    // live until the VM is created, because the options only point into it.
    std::string classPath = std::string("-Djava.class.path=") + (cp && *cp ? cp : BRIDGE_CLASS_PATH);
    JavaVMOption options[4];
    options[0].optionString = const_cast<char*>(classPath.c_str());
    options[1].optionString = const_cast<char*>("-Xmx64m");
    options[2].optionString = const_cast<char*>("-XX:+UseSerialGC");
    options[3].optionString = const_cast<char*>("-Xss1m");
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = 4;
    args.options = options;
    args.ignoreUnrecognized = JNI_FALSE;
    void* env = nullptr;
    jint rc = JNI_CreateJavaVM(&g_vm, &env, &args);
    if (rc != JNI_OK) {
        ADD_FAILURE() << "JNI_CreateJavaVM failed: " << rc;
        // Left null, so the next call tries again and env() returns null meanwhile.
        g_vm = nullptr;
        return nullptr;
    }
    g_env = static_cast<JNIEnv*>(env);
    return g_vm;
}

JNIEnv* env() {
    vm();
    return g_env;
}

jclass hostClass(JNIEnv* e) {
    jclass cls = e->FindClass("com/vantrel/utils/JNIManager");
    expectNoException(e);
    return cls;
}

std::vector<std::string> takeReceived(JNIEnv* e) {
    std::vector<std::string> out;
    jclass cls = hostClass(e);
    jmethodID take = e->GetStaticMethodID(cls, "takeReceived", "()[Ljava/lang/String;");
    auto array = static_cast<jobjectArray>(e->CallStaticObjectMethod(cls, take));
    expectNoException(e);
    jsize n = e->GetArrayLength(array);
    for (jsize i = 0; i < n; ++i) {
        auto s = static_cast<jstring>(e->GetObjectArrayElement(array, i));
        const char* chars = e->GetStringUTFChars(s, nullptr);
        out.emplace_back(chars);
        e->ReleaseStringUTFChars(s, chars);
        // Freed in each round so that a long list does not fill the local reference table.
        e->DeleteLocalRef(s);
    }
    e->DeleteLocalRef(array);
    e->DeleteLocalRef(cls);
    return out;
}

jstring newString(JNIEnv* e, const std::u16string& text) {
    return e->NewString(reinterpret_cast<const jchar*>(text.data()), static_cast<jsize>(text.size()));
}

void expectNoException(JNIEnv* e) {
    if (e->ExceptionCheck()) {
        e->ExceptionDescribe();
        e->ExceptionClear();
        ADD_FAILURE() << "Java exception";
    }
}

}  // namespace jvm_support
