// Native entry points of the library: JNI_OnLoad and the native methods of the
// host's bridge class com.vantrel.utils.JNIManager. Each hands its message to
// bridge_receiver; the object or class argument is not used.
#include "JniEntryPoints.h"

#include <cstdint>
#include <string>

#include "engine/platform/HttpClient.h"
#include "shell/BridgeReceiver.h"
#include "shell/JNIManager.h"
#include "shell/JniSender.h"

namespace {

// Java string to UTF-8. Taken as UTF-16 (not as modified UTF-8), so that
// characters outside the basic plane arrive as proper 4-byte UTF-8; a lone
// surrogate becomes U+FFFD.
std::string toUtf8(JNIEnv* env, jstring str) {
    std::string out;
    if (!str) return out;
    jsize len = env->GetStringLength(str);
    const jchar* chars = env->GetStringChars(str, nullptr);
    if (!chars) {
        env->ExceptionClear();
        return out;
    }
    for (jsize i = 0; i < len; ++i) {
        uint32_t cp = chars[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < len && chars[i + 1] >= 0xDC00 && chars[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (chars[i + 1] - 0xDC00u);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp == 0) continue;  // a NUL would end the text early; the rest is kept
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    env->ReleaseStringChars(str, chars);
    return out;
}

}  // namespace

extern "C" {

JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    jni_bridge::setJavaVM(vm);
    JNIManager::Instance();  // the records reach the host through it
    // HTTP through the Java helper class shipped with the library.
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4) == JNI_OK)
        engine::HttpClient::attachJava(vm, env);
    return JNI_VERSION_1_4;
}

JNIEXPORT void JNICALL Java_com_vantrel_utils_JNIManager_java2cpp(JNIEnv*, jobject, jint code) {
    bridge_receiver::java2cpp(code);
}

JNIEXPORT void JNICALL Java_com_vantrel_utils_JNIManager_java2cppInt(JNIEnv*, jobject, jint code,
                                                                     jint value) {
    bridge_receiver::java2cppInt(code, value);
}

JNIEXPORT void JNICALL Java_com_vantrel_utils_JNIManager_java2cppInt2(JNIEnv*, jobject, jint code, jint a,
                                                                      jint b) {
    bridge_receiver::java2cppInt2(code, a, b);
}

JNIEXPORT void JNICALL Java_com_vantrel_utils_JNIManager_java2cppString(JNIEnv* env, jobject, jint code,
                                                                        jstring text) {
    std::string utf8 = toUtf8(env, text);
    bridge_receiver::java2cppString(code, utf8.c_str());
}

JNIEXPORT void JNICALL Java_com_vantrel_utils_JNIManager_java2cppReceivePosition(JNIEnv*, jobject, jint code,
                                                                                 jint x, jint y,
                                                                                 jint direction) {
    bridge_receiver::java2cppReceivePosition(code, x, y, direction);
}

JNIEXPORT jint JNICALL Java_com_vantrel_utils_JNIManager_java2cppGetMapLevel(JNIEnv*, jobject) {
    return bridge_receiver::java2cppGetMapLevel();
}

JNIEXPORT jint JNICALL Java_com_vantrel_utils_JNIManager_java2cppGetWinCount(JNIEnv*, jobject) {
    return bridge_receiver::java2cppGetWinCount();
}

JNIEXPORT jint JNICALL Java_com_vantrel_utils_JNIManager_java2cppGetLoseCount(JNIEnv*, jobject) {
    return bridge_receiver::java2cppGetLoseCount();
}

}  // extern "C"
