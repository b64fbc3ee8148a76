#pragma once

#include "records/BridgeCodes.h"

// The native side of the host's messages: what each incoming code does to the
// play state and the player record. Codes a function does not handle are
// ignored. A message from a thread other than the engine's is posted to the
// engine thread and handled between frames, in the order the messages came
// (a text is copied first); the getters answer at once on any thread.
namespace bridge_receiver {

void java2cpp(int code);
void java2cppInt(int code, int value);
void java2cppInt2(int code, int a, int b);
// `text` is UTF-8, NUL-terminated; it is copied (and cut to its buffer).
void java2cppString(int code, const char* text);
void java2cppReceivePosition(int code, int x, int y, int direction);
int java2cppGetMapLevel();
int java2cppGetWinCount();
int java2cppGetLoseCount();

// Whether a handler exists for `code` arriving with the carrier `form` (an
// achievement code counts as handled by the achievement confirmation).
bool handles(int code, bridge::Form form);

}  // namespace bridge_receiver
