// HTTP on Android through the platform's Java stack: each request goes to the
// helper class com.vantrel.engine.NativeHttp (proj.android/java), which performs
// it with HttpURLConnection on a worker thread of its own and calls back the
// native method registered here; the completion is then posted to the engine
// thread, as the libcurl client on Linux does. Until attachJava() has found
// the helper class every request fails at once with a log line.
//
// Sections, in order: currentEnv, startsWithNoCase, isHttpUrl, HttpClient,
//  nativeComplete, attachJava, ~HttpClient, getInstance, send, setTimeouts, connectTimeoutSeconds,
//  totalTimeoutSeconds, waitIdle, shutdown.
#include "engine/platform/HttpClient.h"

#include <jni.h>

#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "GameSettings.h"
#include "engine/platform/HttpCompletion.h"
#include "engine/platform/Log.h"
#include "engine/platform/android/jni/Jni.h"

namespace engine {
namespace {

constexpr const char* kHelperClass = "com/vantrel/engine/NativeHttp";

std::atomic<JavaVM*> g_vm{nullptr};
jclass g_helper = nullptr;  // global reference
jmethodID g_send = nullptr;
jmethodID g_cancel = nullptr;

JNIEnv* currentEnv() {
    return jni::currentEnv(g_vm.load());
}

bool startsWithNoCase(const std::string& s, const char* prefix) {
    const size_t n = std::strlen(prefix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

bool isHttpUrl(const std::string& url) {
    return startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://");
}

// The client's handler of Java's answers and its state (set when the client is made).
void (*g_completed)(void* impl, jlong id, HttpResponse response) = nullptr;
std::atomic<void*> g_impl{nullptr};

}  // namespace

struct HttpClient::Impl {
    std::mutex mutex;
    std::condition_variable idle;
    std::map<jlong, HttpRequest> inFlight;  // handed to Java, answer not yet back
    jlong nextId = 1;
    size_t outstanding = 0;
    std::atomic<long> connectTimeout{settings::kHttpConnectTimeoutSeconds};
    std::atomic<long> totalTimeout{settings::kHttpTimeoutSeconds};

    void finishedLocked(size_t n) {
        outstanding -= n;
        if (outstanding == 0) idle.notify_all();
    }

    // The answer Java gave for request `id` (on Java's worker thread).
    void completed(jlong id, HttpResponse response) {
        HttpRequest request;
        {
            std::lock_guard<std::mutex> lock(mutex);
            auto it = inFlight.find(id);
            if (it == inFlight.end()) return;  // cancelled by shutdown(): already answered
            request = std::move(it->second);
            inFlight.erase(it);
        }
        postHttpCompletion(request, std::move(response));
        std::lock_guard<std::mutex> lock(mutex);
        finishedLocked(1);
    }
};

namespace {

void JNICALL nativeComplete(JNIEnv* env, jclass, jlong id, jint status, jbyteArray body, jstring error) {
    HttpResponse r;
    r.responseCode = status;
    if (body) {
        const jsize n = env->GetArrayLength(body);
        if (n > 0 && static_cast<size_t>(n) <= HttpClient::maxResponseBytes()) {
            r.data.resize(static_cast<size_t>(n));
            env->GetByteArrayRegion(body, 0, n, reinterpret_cast<jbyte*>(r.data.data()));
        }
    }
    const std::string why = jni::toUtf8(env, error);
    if (!why.empty()) {
        r.succeed = false;
        r.errorBuffer = why;
    } else if (status < 200 || status > 299) {
        r.succeed = false;
        r.errorBuffer = "HTTP status " + std::to_string(status);
    } else {
        r.succeed = true;
    }
    jni::clearException(env);
    HttpClient::getInstance();  // makes the client, and with it the handler
    g_completed(g_impl.load(), id, std::move(r));
}

}  // namespace

bool HttpClient::attachJava(void* javaVm, void* jniEnv) {
    JavaVM* vm = static_cast<JavaVM*>(javaVm);
    JNIEnv* env = static_cast<JNIEnv*>(jniEnv);
    g_vm = vm;
    if (g_helper) return true;
    jclass cls = env->FindClass(kHelperClass);
    if (!cls || env->ExceptionCheck()) {
        env->ExceptionClear();
        log("http: the helper class com.vantrel.engine.NativeHttp is missing (not available on this build)");
        return false;
    }
    static const JNINativeMethod natives[] = {
        {const_cast<char*>("complete"), const_cast<char*>("(JI[BLjava/lang/String;)V"),
         reinterpret_cast<void*>(&nativeComplete)},
    };
    jmethodID send = env->GetStaticMethodID(cls, "send", "(JLjava/lang/String;Z[B[Ljava/lang/String;III)V");
    jmethodID cancel = send ? env->GetStaticMethodID(cls, "cancel", "(J)V") : nullptr;
    if (!send || !cancel || env->RegisterNatives(cls, natives, 1) != 0) {
        env->ExceptionClear();
        env->DeleteLocalRef(cls);
        log("http: the helper class com.vantrel.engine.NativeHttp does not fit this library");
        return false;
    }
    g_send = send;
    g_cancel = cancel;
    g_helper = static_cast<jclass>(env->NewGlobalRef(cls));
    env->DeleteLocalRef(cls);
    return true;
}

HttpClient::HttpClient() : impl_(new Impl) {
    g_impl = impl_;
    g_completed = [](void* impl, jlong id, HttpResponse r) {
        static_cast<Impl*>(impl)->completed(id, std::move(r));
    };
}

HttpClient::~HttpClient() {
    // At exit nothing more is asked of Java (the VM may be going away too), and
    // the state stays: a worker of Java's may still be handing an answer back.
}

HttpClient* HttpClient::getInstance() {
    static HttpClient instance;
    return &instance;
}

void HttpClient::send(HttpRequest request) {
    if (!isHttpUrl(request.url)) {
        log("http: refused URL that is not http or https");
        postHttpCompletion(request, httpFailure("unsupported URL"));
        return;
    }
    for (const auto& h : request.headers) {
        if (h.find_first_of("\r\n") != std::string::npos) {
            postHttpCompletion(request, httpFailure("invalid header"));
            return;
        }
    }
    JNIEnv* env = g_helper ? currentEnv() : nullptr;
    if (!env) {
        log("http: not available on this build");
        postHttpCompletion(request, httpFailure("http not available on this build"));
        return;
    }
    if (env->PushLocalFrame(16) != 0) {
        env->ExceptionClear();
        postHttpCompletion(request, httpFailure("out of memory"));
        return;
    }
    // Each call is checked before the next: none may be made with an exception pending.
    jstring url = jni::newString(env, request.url.c_str());
    const jsize bodySize = static_cast<jsize>(request.requestData.size());
    jbyteArray body = url ? env->NewByteArray(bodySize) : nullptr;
    if (body) {
        env->SetByteArrayRegion(body, 0, bodySize,
                                reinterpret_cast<const jbyte*>(request.requestData.data()));
        if (jni::clearException(env)) body = nullptr;
    }
    jclass stringClass = body ? env->FindClass("java/lang/String") : nullptr;
    jobjectArray headers =
        stringClass ? env->NewObjectArray(static_cast<jsize>(request.headers.size()), stringClass, nullptr)
                    : nullptr;
    for (size_t i = 0; headers && i < request.headers.size(); ++i) {
        jstring h = jni::newString(env, request.headers[i].c_str());
        if (h) env->SetObjectArrayElement(headers, static_cast<jsize>(i), h);
        if (!h || jni::clearException(env)) headers = nullptr;
        if (h) env->DeleteLocalRef(h);
    }
    if (!headers) {
        jni::clearException(env);
        env->PopLocalFrame(nullptr);
        postHttpCompletion(request, httpFailure("out of memory"));
        return;
    }
    const bool post = request.type == HttpRequest::Type::POST;
    jlong id;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        id = impl_->nextId++;
        impl_->inFlight.emplace(id, std::move(request));
        ++impl_->outstanding;
    }
    const jint connectMs = static_cast<jint>(impl_->connectTimeout.load() * 1000);
    const jint totalMs = static_cast<jint>(impl_->totalTimeout.load() * 1000);
    env->CallStaticVoidMethod(g_helper, g_send, id, url, static_cast<jboolean>(post), body, headers,
                              connectMs, totalMs, static_cast<jint>(maxResponseBytes()));
    const bool threw = jni::clearException(env);
    env->PopLocalFrame(nullptr);
    if (threw) impl_->completed(id, httpFailure("cannot start the request"));
}

void HttpClient::setTimeouts(long connectSeconds, long totalSeconds) {
    if (connectSeconds > 0) impl_->connectTimeout = connectSeconds;
    if (totalSeconds > 0) impl_->totalTimeout = totalSeconds;
}

long HttpClient::connectTimeoutSeconds() const {
    return impl_->connectTimeout.load();
}
long HttpClient::totalTimeoutSeconds() const {
    return impl_->totalTimeout.load();
}

void HttpClient::waitIdle() {
    std::unique_lock<std::mutex> lock(impl_->mutex);
    impl_->idle.wait(lock, [this] { return impl_->outstanding == 0; });
}

void HttpClient::shutdown() {
    std::map<jlong, HttpRequest> cancelled;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        cancelled.swap(impl_->inFlight);
    }
    if (cancelled.empty()) return;
    if (JNIEnv* env = g_helper ? currentEnv() : nullptr) {
        for (auto& entry : cancelled) {
            env->CallStaticVoidMethod(g_helper, g_cancel, entry.first);
            jni::clearException(env);
        }
    }
    for (auto& entry : cancelled) postHttpCompletion(entry.second, httpFailure("cancelled"));
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->finishedLocked(cancelled.size());
}

}  // namespace engine
