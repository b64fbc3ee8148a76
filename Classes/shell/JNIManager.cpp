/*
 * Passes outgoing messages to one of two carriers, chosen anew at every call: the Java VM if one
 * is set, otherwise the in-process host. Creating the single instance also registers it as the
 * records' link, so the records can send without knowing this class.
 */
#include "shell/JNIManager.h"

#include "engine/platform/Log.h"
#include "shell/HostBridge.h"
#include "shell/JniSender.h"

namespace {
HostBridge* g_host = nullptr;
}  // namespace

void setHostBridge(HostBridge* host) {
    // Creates the manager now, so the records' link is in place even if nothing has been sent yet.
    JNIManager::Instance();
    g_host = host;
}
HostBridge* hostBridge() {
    return g_host;
}

JNIManager* JNIManager::Instance() {
    // The static initialiser runs once even with several threads, and the object is never deleted,
    // so the pointer given to setHostLink stays valid.
    static JNIManager* instance = [] {
        auto* created = new JNIManager();
        setHostLink(created);
        return created;
    }();
    return instance;
}

void JNIManager::cpp2java(JNIType::Type code) {
    engine::log("cpp2java : %d", static_cast<int>(code));
    if (jni_bridge::hasJavaVM())
        jni_bridge::callCode(code);
    else if (g_host)
        g_host->cpp2java(code);
}

void JNIManager::cpp2javaInteger(JNIType::Type code, int value) {
    engine::log("cpp2javaInteger : %d", static_cast<int>(code));
    if (jni_bridge::hasJavaVM())
        jni_bridge::callInteger(code, value);
    else if (g_host)
        g_host->cpp2javaInteger(code, value);
}

void JNIManager::cpp2javaInteger2(JNIType::Type code, int a, int b) {
    engine::log("cpp2javaInteger2 : %d", static_cast<int>(code));
    if (jni_bridge::hasJavaVM())
        jni_bridge::callInteger2(code, a, b);
    else if (g_host)
        g_host->cpp2javaInteger2(code, a, b);
}

void JNIManager::cpp2javaString(JNIType::Type code, const char* text) {
    engine::log("cpp2javaString : %d", static_cast<int>(code));
    // Replaced before the branch, so neither carrier receives a null text.
    if (!text) text = "";
    if (jni_bridge::hasJavaVM())
        jni_bridge::callString(code, text);
    else if (g_host)
        g_host->cpp2javaString(code, text);
}

void JNIManager::cpp2javaSendPosition(JNIType::Type code, int x, int y, int direction) {
    if (jni_bridge::hasJavaVM()) {
        jni_bridge::callPosition(code, x, y, direction);  // drops codes other than 11 itself
    } else if (g_host && code == JNIType::MULTI_SEND_POSITION) {
        g_host->cpp2javaSendPosition(code, x, y, direction);
    }
}
