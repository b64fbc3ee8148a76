// Native entry points of the library: JNI_OnLoad and the native methods of the
// host's bridge class com.vantrel.utils.JNIManager. Each hands its message to
// bridge_receiver; the object or class argument is not used.
#include "JniEntryPoints.h"

#include <string>

#include "engine/platform/HttpClient.h"
#include "engine/platform/android/jni/Jni.h"
#include "shell/BridgeReceiver.h"
#include "shell/JNIManager.h"
#include "shell/JniSender.h"

extern "C" {

JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    jni_bridge::setJavaVM(vm);
    JNIManager::Instance();  // the records reach the host through it
    // HTTP through the Java helper class shipped with the library.
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), engine::jni::kVersion) == JNI_OK)
        engine::HttpClient::attachJava(vm, env);
    return engine::jni::kVersion;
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
    const std::string utf8 = engine::jni::toUtf8(env, text);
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
