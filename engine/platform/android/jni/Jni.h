#pragma once

// What every JNI file of the library shares: the JNI version it asks for, the
// calling thread's JNIEnv (attaching the thread on demand), and Java strings
// to and from UTF-8. Used by the HTTP client, the bridge sender and the
// library's entry points; nothing here keeps a JNIEnv.

#include <jni.h>

#include <string>

namespace engine {
namespace jni {

// The version the library declares in JNI_OnLoad and asks of GetEnv. Every
// JNI function it calls exists at 1.4, and every VM it meets (ART, Dalvik,
// HotSpot) gives at least that.
constexpr jint kVersion = JNI_VERSION_1_4;

// The calling thread's JNIEnv for `vm`. A thread the VM does not know yet is
// attached, and detached again when it ends. nullptr when `vm` is null or the
// VM refuses. A JNIEnv belongs to its thread: ask for it on the thread that
// uses it, do not keep it.
JNIEnv* currentEnv(JavaVM* vm);

// Clears a pending Java exception; true when there was one. A pending
// exception makes every later JNI call other than a few clean-up ones
// undefined.
bool clearException(JNIEnv* env);

// Java string to UTF-8. Read as UTF-16 (not as modified UTF-8), so that
// characters outside the basic plane arrive as proper 4-byte UTF-8; a lone
// surrogate becomes U+FFFD and a NUL is left out. Null gives "".
std::string toUtf8(JNIEnv* env, jstring text);

// UTF-8 to a new Java string (a local reference). Malformed bytes become
// U+FFFD, so that any text makes a valid string. nullptr, with the exception
// cleared, when the VM has no memory for it.
jstring newString(JNIEnv* env, const char* utf8);

}  // namespace jni
}  // namespace engine
