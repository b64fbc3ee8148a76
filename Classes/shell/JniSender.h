#pragma once

// The JNI half of the bridge sender. The only game file that speaks JNI is
// JniSender.cpp; this header keeps jni.h out of everything else.

struct JavaVM_;

namespace jni_bridge {

// Name of the host's bridge class, as FindClass takes it.
constexpr const char* kHostClass = "com/vantrel/utils/JNIManager";

// Called from JNI_OnLoad: keeps the VM and, if it can be found from the loading
// thread, a global reference to the host class. nullptr forgets the VM.
void setJavaVM(JavaVM_* vm);
bool hasJavaVM();

// The five host methods. Each returns once the Java method returned; a missing
// getter, object or method drops the message ("func not exist!" for a method).
void callCode(int code);
void callInteger(int code, int value);
void callInteger2(int code, int a, int b);
void callString(int code, const char* text);
void callPosition(int code, int x, int y, int direction);

}  // namespace jni_bridge
