// Host strings and numbers entering through the bridge receiver: a sequence of
// calls, each a selector byte, a code and its numbers or text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "engine/platform/EngineThread.h"
#include "records/GameManager.h"
#include "records/PlayerInfo.h"
#include "shell/BridgeReceiver.h"
#include "shell/GameFlow.h"

// Decodes the input into at most 64 receiver calls, run on game singletons that are reset first
// because they outlive a single input. An input that ends in the middle of a call still makes it,
// with zeros or an empty text for what is missing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::writableDir();
    game_flow::setStartRacePlay([] {});
    GameManager::Instance()->resetToInitialValues();
    PlayerInfo::Instance()->resetToInitialValues();
    fuzz_support::Input in(data, size);
    for (int calls = 0; calls < 64 && !in.empty(); ++calls) {
        const uint8_t which = in.byte();
        // Mostly codes the receiver knows, sometimes any number.
        const int code = (which & 0x80) ? in.int32() : in.byte();
        // The low three bits choose the call and bit 7 the width of the code: 0x83 is 131, so a
        // four-byte code, and 131 % 8 = 3, the text call. Remainders 5 to 7 reach the getters,
        // which leave the code unused.
        switch (which % 8) {
            case 0:
                bridge_receiver::java2cpp(code);
                break;
            case 1: {
                const int v = in.int32();
                bridge_receiver::java2cppInt(code, v);
                break;
            }
            case 2: {
                // Read into locals one by one, since C++ does not fix the order in which arguments
                // are evaluated.
                const int a = in.int32();
                const int b = in.int32();
                bridge_receiver::java2cppInt2(code, a, b);
                break;
            }
            case 3: {
                const std::string text = in.part();
                bridge_receiver::java2cppString(code, text.c_str());
                break;
            }
            case 4: {
                const int x = in.int32();
                const int y = in.int32();
                const int d = in.int32();
                bridge_receiver::java2cppReceivePosition(code, x, y, d);
                break;
            }
            default:
                (void)bridge_receiver::java2cppGetMapLevel();
                (void)bridge_receiver::java2cppGetWinCount();
                (void)bridge_receiver::java2cppGetLoseCount();
                break;
        }
        // Tasks posted during this call run before the next one is decoded.
        engine::runPostedTasks();
    }
    // Sizes count up to the terminating zero: an enemy name of 19 characters passes, 20 traps.
    GameManager* gm = GameManager::Instance();
    // The texts from the host stay within their buffers.
    if (std::string(gm->getEnemyName()).size() > 19 || std::string(gm->getMyCountry()).size() > 4 ||
        std::string(gm->getEnemyCountry()).size() > 4 || std::string(gm->getVersionName()).size() > 9)
        __builtin_trap();
    game_flow::setStartRacePlay(nullptr);
    return 0;
}
