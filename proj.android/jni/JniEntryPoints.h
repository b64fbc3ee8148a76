/*
 * Gives the exported JNI functions C linkage, so their symbols carry the plain
 * Java_package_Class_method names by which a VM looks them up. A definition that includes these
 * prototypes must agree with their parameter lists, since C linkage leaves no room for overloads.
 */
#pragma once

// Declarations of the exported native methods, for code that registers them
// itself (RegisterNatives) instead of letting the VM find them by name.
#include <jni.h>

extern "C" {
// Called by the VM when the library is loaded; the value returned is the JNI version the library
// needs.
JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void* reserved);
JNIEXPORT void JNICALL Java_com_vantrel_utils_JNIManager_java2cpp(JNIEnv*, jobject, jint);
JNIEXPORT void JNICALL Java_com_vantrel_utils_JNIManager_java2cppInt(JNIEnv*, jobject, jint, jint);
JNIEXPORT void JNICALL Java_com_vantrel_utils_JNIManager_java2cppInt2(JNIEnv*, jobject, jint, jint, jint);
JNIEXPORT void JNICALL Java_com_vantrel_utils_JNIManager_java2cppString(JNIEnv*, jobject, jint, jstring);
JNIEXPORT void JNICALL Java_com_vantrel_utils_JNIManager_java2cppReceivePosition(JNIEnv*, jobject, jint, jint,
                                                                                 jint, jint);
JNIEXPORT jint JNICALL Java_com_vantrel_utils_JNIManager_java2cppGetMapLevel(JNIEnv*, jobject);
JNIEXPORT jint JNICALL Java_com_vantrel_utils_JNIManager_java2cppGetWinCount(JNIEnv*, jobject);
JNIEXPORT jint JNICALL Java_com_vantrel_utils_JNIManager_java2cppGetLoseCount(JNIEnv*, jobject);
// The jclass argument goes with a static Java method.
JNIEXPORT void JNICALL Java_com_vantrel_engine_GameRenderer_nativeSetPaths(JNIEnv*, jclass, jstring, jstring);
}
