// Linked into every executable of a sanitized tree (GAME_SANITIZE, GAME_FUZZ):
// the AddressSanitizer options it starts with. ASAN_OPTIONS adds to them and
// wins for an option both set.
//
// intercept_tls_get_addr=0: when the runtime follows __tls_get_addr, it
// records each thread-local block of a dlopen'd library (GL drivers, name
// service modules) for the leak check, and for a block whose address lies 16
// bytes past a page boundary it takes the 16 bytes in front of it for the
// header old C libraries put there. This C library allocates those blocks with
// malloc, so those bytes are the allocator's own chunk header, the recorded
// block starts near address zero, and the leak check at exit dies with
// "Tracer caught signal 11" whenever a block happens to land there. Without
// the interception the blocks are ordinary heap blocks that the thread's block
// table points to, so what they point to still counts as reachable and a lost
// block is still reported (tests/runner,
// ALeakCheckSurvivesThreadLocalBlocksAnywhere).
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
