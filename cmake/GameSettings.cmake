# Build settings: online endpoints, the payload key, package and version names.
# Defaults only ever point at loopback; override with -D on the cmake line.
set(GAME_UPDATE_HOST "127.0.0.1" CACHE STRING "Update and notice service address (IPv4)")
set(GAME_UPDATE_PORT "18080" CACHE STRING "Update and notice service port")
set(GAME_UPDATE_PATH "/VantrelGameData/GameData.aspx" CACHE STRING "Update and notice service path")
set(GAME_DL_HOST "127.0.0.1" CACHE STRING "Cross-promotion download server host")
set(GAME_DL_PORT "12500" CACHE STRING "Cross-promotion download server port")
set(GAME_SEED_KEY "5820736149528073" CACHE STRING "SEED-CBC key of the update service payload (16 bytes)")
set(GAME_APP_PACKAGE "com.vantrel.tunnelry" CACHE STRING "Package name of this app")
set(GAME_VERSION_NAME "${PROJECT_VERSION}" CACHE STRING "Version name reported by the desktop host")
set(GAME_HTTP_CONNECT_TIMEOUT "10" CACHE STRING "HTTP connect time-out in seconds")
set(GAME_HTTP_TIMEOUT "30" CACHE STRING "HTTP whole-request time-out in seconds")

configure_file("${CMAKE_CURRENT_LIST_DIR}/GameSettings.h.in"
               "${CMAKE_BINARY_DIR}/generated/GameSettings.h" @ONLY)
add_library(game_settings INTERFACE)
target_include_directories(game_settings INTERFACE "${CMAKE_BINARY_DIR}/generated")
