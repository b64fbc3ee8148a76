// A small program of the sanitized tree that makes the leak check at exit meet
// a dlopen'd library's thread-local block 16 bytes past a page boundary, where
// the runtime's guess at such blocks once read the allocator's chunk header
// and killed the check (cmake/SanitizerDefaults.cpp). Its main thread's block
// is placed there on purpose; another thread, still running at exit, keeps a
// heap block only in its own thread-local block, which is no leak. With
// "leak" it also loses a block of its own.
//
//   tls_probe MODULE [leak]
// Prints the main thread's block's offset in its page; status 3 when the
// block could not be placed, 2 when the module does not load.
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "tests/runner/LostBlock.h"

namespace {

using BlockSize = size_t (*)();
using Keep = void* (*)(void*);

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    void* module = dlopen(argv[1], RTLD_NOW);
    if (!module) {
        std::fprintf(stderr, "tls_probe: %s\n", dlerror());
        return 2;
    }
    auto blockSize = reinterpret_cast<BlockSize>(dlsym(module, "tlsProbeBlockSize"));
    auto keep = reinterpret_cast<Keep>(dlsym(module, "tlsProbeKeep"));
    if (!blockSize || !keep) return 2;

    // The C library takes the block with malloc(size) at the thread's first
    // touch. Blocks of one size come one after another at a fixed step: take
    // them until the next one would start 16 bytes past a page boundary.
    char* const mine = new char[31];
    const size_t size = blockSize();
    std::vector<void*> taken;
    uintptr_t last = reinterpret_cast<uintptr_t>(std::malloc(size));
    taken.push_back(reinterpret_cast<void*>(last));
    for (int i = 0; i < 100000; ++i) {
        void* next = std::malloc(size);
        taken.push_back(next);
        const auto step = static_cast<intptr_t>(reinterpret_cast<uintptr_t>(next) - last);
        last = reinterpret_cast<uintptr_t>(next);
        if ((last + static_cast<uintptr_t>(step)) % 4096 == 16) break;
    }
    const auto placed = reinterpret_cast<uintptr_t>(keep(mine));
    std::printf("tls block at page offset %u\n", static_cast<unsigned>(placed % 4096));
    std::fflush(stdout);

    std::atomic<bool> kept{false};
    std::thread other([&] {
        keep(new char[53]);
        kept = true;
        for (;;) pause();
    });
    other.detach();
    while (!kept) usleep(1000);

    for (void* block : taken) std::free(block);
    if (argc > 2 && std::strcmp(argv[2], "leak") == 0) leak_probe::loseABlock();
    return placed % 4096 == 16 ? 0 : 3;
}
