/*
 * Makes and removes a test's scratch folder and resolves the asset and prepared-picture folders,
 * where an environment variable that is set and not empty wins over the build's path.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace testing_support {

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/tunnelry-test-XXXXXX";
    // mkdtemp writes the chosen name over the X's in place, so tmpl holds the real path
    // afterwards.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl + "/";
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

std::string assetsDir() {
    const char* dir = std::getenv("GAME_ASSETS_DIR");
    std::string d = dir && *dir ? dir : GAME_SOURCE_ASSETS_DIR;
    if (d.back() != '/') d.push_back('/');
    return d;
}

std::string preparedDir() {
    const char* dir = std::getenv("GAME_PREPARED_DIR");
    std::string d = dir && *dir ? dir : GAME_BUILD_PREPARED_DIR;
    if (!d.empty() && d.back() != '/') d.push_back('/');
    return d;
}

}  // namespace testing_support
