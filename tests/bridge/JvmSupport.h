#pragma once

#include <jni.h>

#include <string>
#include <vector>

namespace jvm_support {

// The process's one JVM, created on first use with the class path in the
// environment variable BRIDGE_CLASS_PATH. Fails the test when it cannot start.
JavaVM* vm();
JNIEnv* env();

// The test host class com.vantrel.utils.JNIManager (a local reference).
jclass hostClass(JNIEnv* env);

// Messages the test host recorded since the last call, oldest first.
std::vector<std::string> takeReceived(JNIEnv* env);

// Java string of UTF-16 text.
jstring newString(JNIEnv* env, const std::u16string& text);

// Fails the current test if a Java exception is pending (and clears it).
void expectNoException(JNIEnv* env);

}  // namespace jvm_support
