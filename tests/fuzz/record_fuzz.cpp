// The record's save files and the key-value file as a damaged or edited store
// leaves them, loaded as a start does, changed a little and saved again.
// Parts: "UserDefault.kv", "leveldata.dat", "darkmodedata.dat", "darkmodeperfect.dat".
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "engine/platform/UserDefault.h"
#include "records/PlayerInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::writableDir();
    fuzz_support::resetWritableDir();
    fuzz_support::Input in(data, size);
    const uint8_t which = in.byte();
    fuzz_support::writeFile(engine::UserDefault::fileName(), in.part());
    if (which & 1) fuzz_support::writeFile(PlayerInfo::levelDataFile(), in.part());
    if (which & 2) fuzz_support::writeFile(PlayerInfo::darkModeDataFile(), in.part());
    if (which & 4) fuzz_support::writeFile(PlayerInfo::darkModePerfectFile(), in.part());

    engine::UserDefault::destroyInstance();
    PlayerInfo* pi = PlayerInfo::Instance();
    pi->resetToInitialValues();
    pi->load();
    (void)pi->getTotalStar();
    (void)pi->getTotalDarkModePoint();
    (void)pi->getTotalPerfectCount();
    pi->setBestTimeAttackTime(12.5f);
    pi->setClearGrade(1 + which % 200, 2);
    pi->save();
    // What was saved reads back to the same record.
    const int wins = pi->getWinCount();
    const int level = pi->getClearLevel();
    engine::UserDefault::destroyInstance();
    pi->resetToInitialValues();
    pi->load();
    if (pi->getWinCount() != wins || pi->getClearLevel() != level) __builtin_trap();
    return 0;
}
