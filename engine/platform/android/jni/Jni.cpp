/*
 * Attaches native threads to the Java VM on demand and converts text by working on UTF-16 units
 * directly. currentEnv() asks the VM first and attaches only a thread reported as detached,
 * leaving the VM pointer in a thread-specific slot whose destructor undoes the attach. toUtf8()
 * and newString() clear an exception raised by a failed allocation themselves, so their callers
 * see an empty string or a null instead. The one piece of shared state is the slot's key, made
 * once for the process.
 */
#include "engine/platform/android/jni/Jni.h"

#include <pthread.h>

#include <cstdint>
#include <vector>

namespace engine {
namespace jni {
namespace {

// The VM that attached a thread, kept per thread under this key; its
// destructor runs when such a thread ends and detaches it (a thread must not
// end attached). Threads the VM already knew keep no value and are left alone.
pthread_key_t g_attachedKey;
pthread_once_t g_keyOnce = PTHREAD_ONCE_INIT;

// pthreads runs this on the ending thread itself, as DetachCurrentThread needs, and only when the
// slot holds a non-null value.
void detachEndingThread(void* vm) {
    static_cast<JavaVM*>(vm)->DetachCurrentThread();
}

void makeKey() {
    pthread_key_create(&g_attachedKey, &detachEndingThread);
}

}  // namespace

JNIEnv* currentEnv(JavaVM* vm) {
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    const jint rc = vm->GetEnv(reinterpret_cast<void**>(&env), kVersion);
    if (rc == JNI_OK) return env;
    // Any other code, such as an unsupported version, is not cured by attaching.
    if (rc != JNI_EDETACHED) return nullptr;
    pthread_once(&g_keyOnce, &makeKey);
#ifdef __ANDROID__
    // Android's jni.h declares this parameter as JNIEnv**, the desktop JDK's as void**.
    if (vm->AttachCurrentThread(&env, nullptr) != JNI_OK) return nullptr;
#else
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
#endif
    // The slot holds the VM pointer because detachEndingThread() receives nothing else. Later
    // calls on this thread get JNI_OK from GetEnv and do not attach again.
    if (pthread_setspecific(g_attachedKey, vm) != 0) {
        // Without the key nothing would detach the thread at its end.
        vm->DetachCurrentThread();
        return nullptr;
    }
    return env;
}

bool clearException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

std::string toUtf8(JNIEnv* env, jstring text) {
    std::string out;
    if (!text) return out;
    const jsize len = env->GetStringLength(text);
    const jchar* chars = env->GetStringChars(text, nullptr);
    if (!chars) {
        env->ExceptionClear();
        return out;
    }
    for (jsize i = 0; i < len; ++i) {
        uint32_t cp = chars[i];
        // The bound on i + 1 comes before the read of the next unit. Example: D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = U+1F600, and the extra ++i skips the second half.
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
    env->ReleaseStringChars(text, chars);
    return out;
}

jstring newString(JNIEnv* env, const char* utf8) {
    std::vector<jchar> out;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(utf8 ? utf8 : "");
    while (*s) {
        const unsigned char c = *s;
        uint32_t cp = 0xFFFD;
        size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if (c >= 0xC2 && c <= 0xF4) {
            const size_t need = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            uint32_t v = c & (need == 2 ? 0x1F : need == 3 ? 0x0F : 0x07);
            size_t i = 1;
            // The terminating NUL is not a continuation byte, so a sequence cut off by the end of
            // the text stops here without reading past it.
            for (; i < need && (s[i] & 0xC0) == 0x80; ++i) v = (v << 6) | (s[i] & 0x3F);
            // Smallest value allowed for each length, indexed by need. E0 80 80 decodes to 0,
            // below 0x800, so the overlong form is rejected and its three bytes give one U+FFFD.
            static const uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
            if (i == need && v >= kMin[need] && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
                cp = v;
                len = need;
            } else {
                len = i;  // the broken sequence becomes one replacement
            }
        }
        // Reverse of the step in toUtf8(): U+1F600 leaves 0xF600, which splits into D83D and DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<jchar>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<jchar>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<jchar>(cp));
        }
        s += len;
    }
    // data() of an empty vector may be null, so NewString gets the address of a real unit with
    // length 0.
    static const jchar kEmpty = 0;
    jstring str = env->NewString(out.empty() ? &kEmpty : out.data(), static_cast<jsize>(out.size()));
    if (clearException(env)) return nullptr;
    return str;
}

}  // namespace jni
}  // namespace engine
