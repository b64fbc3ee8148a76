# Cross build for arm64 Linux with Debian's cross compiler (g++-aarch64-linux-gnu) and the
# :arm64 multiarch packages; ctest runs the suites under qemu-user.
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake -DGAME_LIBRARY_ONLY=ON ...
# scripts/cross.sh arm64 installs what is missing, builds and runs the suites.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
# No -L /usr/aarch64-linux-gnu: the loader there (libc6-*-cross) is another build than the
# libc6:<arch> that the multiarch libraries load, and a program that starts a
# thread with that mix spins for ever. The program's own interpreter
# (/lib/ld-linux-*.so, from libc6:<arch>) matches.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
# pkg-config reads only the target's .pc files (and the arch-independent ones).
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
