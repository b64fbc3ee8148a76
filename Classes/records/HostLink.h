#pragma once

#include "records/JNIType.h"

// The records' way to the host (leaderboards, achievements, cloud save). The
// records sit below the shell, so they send through this interface; the shell's
// JNIManager implements it and installs itself as soon as a host can be reached
// (the in-process host, a Java VM, the start of the game). Until then every
// message is dropped.
class HostLink {
public:
    virtual ~HostLink() = default;
    virtual void cpp2java(JNIType::Type code) = 0;
    virtual void cpp2javaInteger(JNIType::Type code, int value) = 0;
    virtual void cpp2javaInteger2(JNIType::Type code, int a, int b) = 0;
};

// Installs the link (not owned); nullptr removes it.
void setHostLink(HostLink* link);
// The installed link, or one that drops every message. Never nullptr.
HostLink* hostLink();
