/*
 * Holds the one link pointer the records send through and substitutes a static do-nothing link
 * while it is null, sparing callers any null test.
 */
#include "records/HostLink.h"

namespace {

class DroppingLink : public HostLink {
public:
    void cpp2java(JNIType::Type) override {}
    void cpp2javaInteger(JNIType::Type, int) override {}
    void cpp2javaInteger2(JNIType::Type, int, int) override {}
};

HostLink* g_link = nullptr;

}  // namespace

void setHostLink(HostLink* link) {
    g_link = link;
}

HostLink* hostLink() {
    static DroppingLink dropping;
    return g_link ? g_link : &dropping;
}
