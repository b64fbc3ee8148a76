#pragma once

// The host on the other side of the bridge when no Java VM is there: the
// desktop stand-in and the tests implement it. JNIManager hands it every
// outgoing message; answers come back through BridgeReceiver.h.
class HostBridge {
public:
    virtual ~HostBridge() = default;
    virtual void cpp2java(int code) = 0;
    virtual void cpp2javaInteger(int code, int value) = 0;
    virtual void cpp2javaInteger2(int code, int a, int b) = 0;
    virtual void cpp2javaString(int code, const char* text) = 0;
    virtual void cpp2javaSendPosition(int code, int x, int y, int direction) = 0;
};

// Installs the in-process host (not owned); nullptr removes it. Used only while
// no Java VM has handed itself to the library.
void setHostBridge(HostBridge* host);
HostBridge* hostBridge();
