# Cross build for armhf Linux with Debian's cross compiler (g++-arm-linux-gnueabihf) and the
# :armhf multiarch packages; ctest runs the suites under qemu-user.
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/arm-linux-gnueabihf.cmake -DGAME_LIBRARY_ONLY=ON ...
# scripts/cross.sh armhf installs what is missing, builds and runs the suites.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)
# No -L /usr/arm-linux-gnueabihf: the loader there (libc6-*-cross) is another build than the
# libc6:<arch> that the multiarch libraries load, and a program that starts a
# thread with that mix spins for ever. The program's own interpreter
# (/lib/ld-linux-*.so, from libc6:<arch>) matches.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm)
# pkg-config reads only the target's .pc files (and the arch-independent ones).
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/arm-linux-gnueabihf/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
# GCC notes that the passing of some std:: iterators changed in GCC 7.1; every
# part of this build comes from the same compiler, so the notes only add noise.
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")
