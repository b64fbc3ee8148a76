#pragma once

// The test controls of the AAudio stand-in (libaaudio.so built by the tests).
// The library implements the AAudio calls the engine's AAudio output makes,
// as the platform behaves: every started stream calls its data callback from
// a thread of its own, in bursts of the device's burst size, paced by the
// device's rate; a lost device disconnects its streams and reports it through
// the error callback from another thread; calls the platform forbids (closing
// or stopping a stream from inside its callbacks, using a closed stream) are
// counted as misuse.
#include <cstdint>

extern "C" {

// Forgets every stream (all must be closed) and resets the device and counters.
void standin_reset();
// The device the next streams open on: its rate and burst size in frames.
void standin_setDevice(int32_t rate, int32_t framesPerBurst);
// The next `count` openStream calls fail with `result` (an AAUDIO_ERROR_*).
void standin_failNextOpens(int32_t count, int32_t result);
// The device goes away: every open stream is disconnected and told so.
void standin_disconnect();

int32_t standin_opens();        // successful openStream calls
int32_t standin_openStreams();  // opened and not yet closed
int32_t standin_misuse();       // calls the platform forbids
// The state of the stream opened last (AAUDIO_STREAM_STATE_*), -1 for none.
int32_t standin_lastState();
int32_t standin_lastRate();
// Frames the data callbacks of the stream opened last have written; with
// `out` given, copies up to `max` of them (16-bit stereo) from frame `from` on.
int64_t standin_lastFrames(int16_t* out, int64_t from, int64_t max);
}
