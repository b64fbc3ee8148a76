#include "shell/JniSender.h"

#include <jni.h>

#include <atomic>
#include <string>
#include <vector>

#include "engine/platform/Log.h"
#include "records/JNIType.h"

namespace jni_bridge {
namespace {

std::atomic<JavaVM*> g_vm{nullptr};
jclass g_hostClass = nullptr;  // global reference, found while the library loaded

// A thread that this file attached to the VM is detached again when it ends
// (an attached thread must not exit).
struct AttachedThread {
    JavaVM* vm = nullptr;
    ~AttachedThread() {
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local AttachedThread t_attached;

JNIEnv* currentEnv() {
    JavaVM* vm = g_vm.load();
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    jint rc = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4);
    if (rc == JNI_EDETACHED) {
        if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
        t_attached.vm = vm;
    } else if (rc != JNI_OK) {
        return nullptr;
    }
    return env;
}

// A Java exception left pending would make every later JNI call undefined.
bool clearException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

// Local reference to the host class: the one found at load time (threads that
// the host started natively cannot see the app's classes), else a fresh look-up.
jclass hostClass(JNIEnv* env) {
    if (g_hostClass) return static_cast<jclass>(env->NewLocalRef(g_hostClass));
    jclass cls = env->FindClass(kHostClass);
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
    bool missing = clearException(env) || !method;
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

void finish(JNIEnv* env, jobject object, const char* name) {
    if (clearException(env)) engine::log("host method %s threw; message dropped", name);
    env->DeleteLocalRef(object);
}

// UTF-8 to UTF-16. Malformed bytes become U+FFFD, so that any text (names from
// the servers included) makes a valid Java string.
std::vector<jchar> toUtf16(const char* text) {
    std::vector<jchar> out;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    while (*s) {
        unsigned char c = *s;
        uint32_t cp = 0xFFFD;
        size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if (c >= 0xC2 && c <= 0xF4) {
            size_t need = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            uint32_t v = c & (need == 2 ? 0x1F : need == 3 ? 0x0F : 0x07);
            size_t i = 1;
            for (; i < need && (s[i] & 0xC0) == 0x80; ++i) v = (v << 6) | (s[i] & 0x3F);
            static const uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
            if (i == need && v >= kMin[need] && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
                cp = v;
                len = need;
            } else {
                len = i;  // skip the broken sequence as one replacement
            }
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<jchar>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<jchar>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<jchar>(cp));
        }
        s += len;
    }
    return out;
}

}  // namespace

void setJavaVM(JavaVM_* vm) {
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
    if (!env || !lookUp(env, "cpp2javaInteger2", "(III)V", obj, m)) return;
    env->CallVoidMethod(obj, m, static_cast<jint>(code), static_cast<jint>(a), static_cast<jint>(b));
    finish(env, obj, "cpp2javaInteger2");
}

void callString(int code, const char* text) {
    JNIEnv* env = currentEnv();
    jobject obj;
    jmethodID m;
    if (!env || !lookUp(env, "cpp2javaString", "(ILjava/lang/String;)V", obj, m)) return;
    std::vector<jchar> utf16 = toUtf16(text ? text : "");
    static const jchar kEmpty = 0;
    jstring str = env->NewString(utf16.empty() ? &kEmpty : utf16.data(), static_cast<jsize>(utf16.size()));
    if (clearException(env) || !str) {
        env->DeleteLocalRef(obj);
        return;
    }
    env->CallVoidMethod(obj, m, static_cast<jint>(code), str);
    env->DeleteLocalRef(str);
    finish(env, obj, "cpp2javaString");
}

void callPosition(int code, int x, int y, int direction) {
    JNIEnv* env = currentEnv();
    if (!env) return;
    jclass cls;
    jobject obj;
    if (!lookUpObject(env, cls, obj)) return;
    if (code != JNIType::MULTI_SEND_POSITION) {  // only positions travel this way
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
