#!/usr/bin/env bash
# The shared library the Android host loads needs only what a phone has and
# what the app carries: fails naming each other library readelf -d lists, or
# an audio library it should load at run time.
#   android_library_needs.sh LIB [--sanitized]
# --sanitized also allows the AddressSanitizer and UBSan runtimes.
set -euo pipefail
lib="$1"
sanitized="${2:-}"
needed=$(readelf -d "$lib" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || { echo "readelf found no NEEDED entries in $lib"; exit 1; }
# On every phone: the NDK's stable system libraries.
phone='libc|libm|libdl|liblog|libandroid|libGLESv2|libEGL|libz|libmediandk|libjnigraphics'
# The toolchain's C and C++ runtimes: libc++_shared in an NDK build (the app
# carries it), glibc's and GCC's in the Linux and cross builds.
runtime='libc\+\+_shared|libstdc\+\+|libgcc_s|ld-linux[-a-z0-9_.]*'
# The libraries the app carries (docs/android.md, "Dependencies of the Android
# build"): built from source, static in an NDK build.
carried='libfreetype|libpng16|libjsoncpp|libzip|libvorbisfile|libvorbis|libogg'
allowed="$phone|$runtime|$carried"
[ "$sanitized" = "--sanitized" ] && allowed="$allowed|libasan|libubsan"
bad=$(echo "$needed" | grep -Ev "^($allowed)\.so(\.[0-9]+)*$" || true)
if [ -n "$bad" ]; then
    echo "$lib needs libraries a phone lacks and the app does not carry:"
    echo "$bad"
    exit 1
fi
# AAudio is opened at run time (dlopen), so that phones without it still load the library.
audio=$(echo "$needed" | grep -E '^lib(aaudio|OpenSLES)[.]' || true)
if [ -n "$audio" ]; then
    echo "$lib links its audio output instead of loading it at run time:"
    echo "$audio"
    exit 1
fi
echo "$lib needs:"
echo "$needed"
