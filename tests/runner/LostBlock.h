#pragma once

// For the probes of the leak check: loses a block of 77 bytes, the size the
// runner suite looks for in the leak report.
namespace leak_probe {

__attribute__((noinline)) inline void loseABlock() {
    char* volatile block = new char[77];
    block[0] = 1;
    block = nullptr;
}

}  // namespace leak_probe
