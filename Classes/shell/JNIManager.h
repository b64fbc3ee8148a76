#pragma once

#include "records/HostLink.h"
#include "records/JNIType.h"

// Sends numbered messages to the Android host. Through JNI when a Java VM
// handed itself to the library (JNI_OnLoad), else to the in-process host of
// HostBridge.h; with neither, the message is dropped. Stateless. It is also
// the records' HostLink: creating it installs it there.
class JNIManager : public HostLink {
public:
    static JNIManager* Instance();

    void cpp2java(JNIType::Type code) override;
    void cpp2javaInteger(JNIType::Type code, int value) override;
    void cpp2javaInteger2(JNIType::Type code, int a, int b) override;
    void cpp2javaString(JNIType::Type code, const char* text);
    // Sends only MULTI_SEND_POSITION; any other code is dropped.
    void cpp2javaSendPosition(JNIType::Type code, int x, int y, int direction);

private:
    JNIManager() = default;
};
