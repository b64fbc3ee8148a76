/*
 * Carries messages to the host's Java object through JNI. A send gets the environment for its
 * thread, asks the host class for its object, finds the method by name and signature, calls it,
 * and clears whatever it threw. Local references change hands on the way: lookUpMethod releases
 * the class, finish releases the object, and failed look-ups release what they hold. setJavaVM has
 * to come first, on a thread that can see the app's classes if the class is to be cached.
 */
#include "shell/JniSender.h"

#include <jni.h>

#include <atomic>

#include "engine/platform/Log.h"
#include "engine/platform/android/jni/Jni.h"
#include "records/JNIType.h"

namespace jni_bridge {
namespace {

// Atomic, so senders on other threads can read it while setJavaVM stores it.
std::atomic<JavaVM*> g_vm{nullptr};
jclass g_hostClass = nullptr;  // global reference, found while the library loaded

JNIEnv* currentEnv() {
    return engine::jni::currentEnv(g_vm.load());
}

using engine::jni::clearException;

// Local reference to the host class: the one found at load time (threads that
// the host started natively cannot see the app's classes), else a fresh look-up.
jclass hostClass(JNIEnv* env) {
    // A new local reference, so callers can delete the result the same way whether it came from
    // the cache or from FindClass.
    if (g_hostClass) return static_cast<jclass>(env->NewLocalRef(g_hostClass));
    jclass cls = env->FindClass(kHostClass);
    // A failed FindClass leaves an exception pending, and most JNI calls are not allowed until it
    // is cleared.
    if (clearException(env)) return nullptr;
    return cls;
}

// Step 2 of every send: the host's bridge object. On success the caller owns
// `cls` and `object` (local references).
bool lookUpObject(JNIEnv* env, jclass& cls, jobject& object) {
    object = nullptr;
    cls = hostClass(env);
    if (!cls) return false;
    jmethodID getter = env->GetStaticMethodID(cls, "getJavaObject", "()Ljava/lang/Object;");
    if (clearException(env) || !getter) {
        env->DeleteLocalRef(cls);
        return false;
    }
    object = env->CallStaticObjectMethod(cls, getter);
    if (clearException(env) || !object) {
        if (object) env->DeleteLocalRef(object);
        env->DeleteLocalRef(cls);
        return false;
    }
    return true;
}

// Step 3: the method to call. Releases `cls`; on failure also `object`.
bool lookUpMethod(JNIEnv* env, jclass cls, jobject object, const char* name, const char* signature,
                  jmethodID& method) {
    method = env->GetMethodID(cls, name, signature);
    // clearException stands first so that it runs even when the method is null; a failed
    // GetMethodID leaves an exception pending.
    bool missing = clearException(env) || !method;
    // The method ID stays usable without this reference, as it is valid for as long as the class
    // is loaded.
    env->DeleteLocalRef(cls);
    if (missing) {
        ENGINE_LOG_ERROR("func not exist!");
        env->DeleteLocalRef(object);
        return false;
    }
    return true;
}

bool lookUp(JNIEnv* env, const char* name, const char* signature, jobject& object, jmethodID& method) {
    jclass cls;
    if (!lookUpObject(env, cls, object)) return false;
    return lookUpMethod(env, cls, object, name, signature, method);
}

// Ends a send once the method was called. A thrown exception must not stay pending for the next
// JNI call, and on a natively started thread the object's reference would otherwise last until the
// thread detaches.
void finish(JNIEnv* env, jobject object, const char* name) {
    if (clearException(env)) engine::log("host method %s threw; message dropped", name);
    env->DeleteLocalRef(object);
}

}  // namespace

void setJavaVM(JavaVM_* vm) {
    // Stored before currentEnv is called, because that reads the VM from here.
    g_vm.store(vm);
    if (!vm) return;
    JNIEnv* env = currentEnv();
    if (!env) return;
    if (g_hostClass) {
        env->DeleteGlobalRef(g_hostClass);
        g_hostClass = nullptr;
    }
    jclass cls = env->FindClass(kHostClass);
    if (clearException(env) || !cls) return;  // looked up again at each send
    // FindClass gives a local reference, valid only on this thread and until the native call
    // returns; later sends need a global one.
    g_hostClass = static_cast<jclass>(env->NewGlobalRef(cls));
    env->DeleteLocalRef(cls);
}

bool hasJavaVM() {
    return g_vm.load() != nullptr;
}

void callCode(int code) {
    JNIEnv* env = currentEnv();
    jobject obj;
    jmethodID m;
    // Nothing to release on this return: a failed lookUp has already deleted both references.
    if (!env || !lookUp(env, "cpp2java", "(I)V", obj, m)) return;
    env->CallVoidMethod(obj, m, static_cast<jint>(code));
    finish(env, obj, "cpp2java");
}

void callInteger(int code, int value) {
    JNIEnv* env = currentEnv();
    jobject obj;
    jmethodID m;
    if (!env || !lookUp(env, "cpp2javaInteger", "(II)V", obj, m)) return;
    env->CallVoidMethod(obj, m, static_cast<jint>(code), static_cast<jint>(value));
    finish(env, obj, "cpp2javaInteger");
}

void callInteger2(int code, int a, int b) {
    JNIEnv* env = currentEnv();
    jobject obj;
    jmethodID m;
    // The signature "(III)V" stands for three int parameters and no result, so it has to match the
    // three jint arguments below.
    if (!env || !lookUp(env, "cpp2javaInteger2", "(III)V", obj, m)) return;
    env->CallVoidMethod(obj, m, static_cast<jint>(code), static_cast<jint>(a), static_cast<jint>(b));
    finish(env, obj, "cpp2javaInteger2");
}

void callString(int code, const char* text) {
    JNIEnv* env = currentEnv();
    jobject obj;
    jmethodID m;
    if (!env || !lookUp(env, "cpp2javaString", "(ILjava/lang/String;)V", obj, m)) return;
    jstring str = engine::jni::newString(env, text);
    // finish is not reached on this path, so the object is released here.
    if (!str) {
        env->DeleteLocalRef(obj);
        return;
    }
    env->CallVoidMethod(obj, m, static_cast<jint>(code), str);
    // Allowed even if the host method threw, since DeleteLocalRef is one of the few JNI calls
    // permitted while an exception is pending.
    env->DeleteLocalRef(str);
    finish(env, obj, "cpp2javaString");
}

void callPosition(int code, int x, int y, int direction) {
    JNIEnv* env = currentEnv();
    if (!env) return;
    jclass cls;
    jobject obj;
    // The look-up is split in two here because the code check sits between the steps; the host's
    // getter therefore runs even for a code that is then dropped.
    if (!lookUpObject(env, cls, obj)) return;
    if (code != JNIType::MULTI_SEND_POSITION) {  // only positions travel this way
        // Both references are still owned at this point, as lookUpMethod has not taken the class.
        env->DeleteLocalRef(obj);
        env->DeleteLocalRef(cls);
        return;
    }
    jmethodID m;
    if (!lookUpMethod(env, cls, obj, "cpp2javaSendPosition", "(IIII)V", m)) return;
    env->CallVoidMethod(obj, m, static_cast<jint>(code), static_cast<jint>(x), static_cast<jint>(y),
                        static_cast<jint>(direction));
    finish(env, obj, "cpp2javaSendPosition");
}

}  // namespace jni_bridge
