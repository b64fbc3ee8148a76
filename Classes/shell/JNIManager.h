#pragma once

#include "shell/JNIType.h"

// Sends numbered messages to the Android host. Through JNI when a Java VM
// handed itself to the library (JNI_OnLoad), else to the in-process host of
// HostBridge.h; with neither, the message is dropped. Stateless.
class JNIManager {
public:
    static JNIManager* Instance();

    void cpp2java(JNIType::Type code);
    void cpp2javaInteger(JNIType::Type code, int value);
    void cpp2javaInteger2(JNIType::Type code, int a, int b);
    void cpp2javaString(JNIType::Type code, const char* text);
    // Sends only MULTI_SEND_POSITION; any other code is dropped.
    void cpp2javaSendPosition(JNIType::Type code, int x, int y, int direction);

private:
    JNIManager() = default;
};
