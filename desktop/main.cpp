// Desktop runner. Until the renderer and the launch sequence exist it only
// checks that the engine's platform services come up, and says so.
#include <cstdio>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"

int main() {
    engine::log("tunnelry desktop runner: headless runtime only (no renderer yet)");
    engine::log("writable directory: %s", engine::FileUtils::getInstance()->getWritablePath().c_str());
    return 0;
}
