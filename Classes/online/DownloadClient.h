#pragma once

// Cross-promotion download client: keeps the list of the maker's other apps
// and their icons in the writable directory, refreshes them from the download
// server on a background thread at most once a day, and hands the parsed list
// to the screens. Free functions over module state; all of them are called on
// the engine thread, the refresh thread only replaces the published records
// under the module's mutex.

// One promoted app (144 bytes, copied whole).
struct _DLInfo {
    char szFileName[16];  // icon file name in the writable directory
    char szData[128];     // the app's package name (channel 1: four fields joined by commas)
};
static_assert(sizeof(_DLInfo) == 144, "_DLInfo is copied as a 144-byte record");

// Sets up the module state for the game's own package `gameCode`, the store
// channel `type` (1-6), the server folder `category` (1 "/board/", else
// "/gamble/") and the `region` (1 Korea, 2 Japan, else elsewhere); loads the
// stored list and starts the refresh thread when one is due. Does nothing while
// an earlier refresh is still running.
void More_ConnectDLSvr(const char* gameCode, int type, int category, int region);

// Number of records available now.
int More_GetDLInfoCount();

// Copies min(max, count) records to `out`; returns how many.
int More_GetDLInfo(_DLInfo* out, int max);

// Stops a running refresh (it then fails and publishes nothing), waits for its
// thread, and frees the records.
void More_CloseDLSvr();

// --- Host and test controls -------------------------------------------------

// Server address used by the next refresh (defaults: the build settings).
void More_SetDLServer(const char* host, int port);
// Connect, send and receive time-out of the next refresh (default 5000 ms).
void More_SetDLTimeout(int milliseconds);
// True while a refresh thread runs.
bool More_IsRefreshing();
// Waits until the refresh thread, if one was started, has ended.
void More_WaitDLSvr();
