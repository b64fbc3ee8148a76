// A library with thread-local storage, loaded by tls_probe with dlopen as the
// GL driver is by the runner: its block of each thread comes from malloc when
// the thread first touches it.
#include <cstddef>

namespace {

__attribute__((tls_model("global-dynamic"))) thread_local void* g_slots[5];

}  // namespace

extern "C" __attribute__((visibility("default"))) size_t tlsProbeBlockSize() {
    return sizeof(g_slots);
}

// Keeps `block` only in this thread's block of the library; returns where
// that block is.
extern "C" __attribute__((visibility("default"))) void* tlsProbeKeep(void* block) {
    g_slots[1] = block;
    return static_cast<void*>(g_slots);
}
