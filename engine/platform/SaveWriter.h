#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

// Saves off the engine thread. saveFileAtomic() hands a whole file to one
// writer thread and returns at once; the writer writes the files in the order
// they were handed over, each crash-safely as writeFileAtomic does (temporary
// file, sync, rename, folder sync). A file handed over again while its earlier
// contents wait last in the queue replaces them there: one write instead of
// two, and the files on disk are still always as they were at some moment of
// the game. (Replacing contents queued before another file's would let that
// file reach the disk first, or the newer contents get ahead of a file they
// were saved after; a record whose index is saved after its data relies on
// that order, so such a save is queued again instead.)
//
// The queue holds at most kMaxQueuedSaves files (the one being written not
// counted). A save that would go beyond it waits until the writer has taken
// the oldest, so memory stays bounded when saves come faster than the disk
// syncs; the first save that waits logs "save queue full: waiting for the
// disk" (once until the queue has emptied).
//
// Until a queued file is on disk, readWholeFile() of its path returns the
// queued contents, so the game reads what it saved.
//
// drainSaves() waits until every file handed over is written; it runs at exit
// (atexit) and when the game goes to the background. A forked child starts
// with an empty queue and a writer of its own when it first saves.
void saveFileAtomic(const std::string& path, const void* data, size_t size);
inline void saveFileAtomic(const std::string& path, const std::string& data) {
    saveFileAtomic(path, data.data(), data.size());
}
void drainSaves();

constexpr size_t kMaxQueuedSaves = 64;

// Files waiting in the queue (the one being written not counted).
size_t queuedSaves();

// The writer's disk step: writes one file, true on success. writeFileAtomic
// unless replaced; a test replaces it to hold writes back or record their
// order. nullptr puts writeFileAtomic back. Replace it only with no save
// queued or in flight.
using SaveDiskStep = std::function<bool(const std::string& path, const std::vector<uint8_t>& data)>;
void setSaveDiskStep(SaveDiskStep step);

// The contents waiting to be written to `path` (the newest), if any.
bool pendingSave(const std::string& path, std::vector<uint8_t>& out);

// Writes that failed on the writer thread so far (each is also logged).
uint64_t failedSaves();

}  // namespace engine
