# Finding the outside libraries. Each one is a single line below or in the
# CMakeLists that needs it:
#
#   game_dependency(PREFIX MODULE "Name" DEBIAN_PACKAGE)
#
# looks MODULE up with pkg-config and makes PkgConfig::PREFIX. pkg-config reads
# the .pc files of the target: the cross toolchain files point PKG_CONFIG_LIBDIR
# at the target's multiarch folder, an NDK build at the prefix its static
# dependencies were installed to (docs/android.md). When the module is missing,
# configure stops and says which library it is and where it comes from.

# An NDK build links FreeType, libpng, JsonCpp, libzip and libvorbis from
# static builds of their own (docs/android.md).
if(ANDROID)
    set(_game_static_default ON)
else()
    set(_game_static_default OFF)
endif()
option(GAME_STATIC_DEPENDENCIES "Link the outside libraries with pkg-config --static (static archives)"
    ${_game_static_default})

set(GAME_ANDROID_DEPS_HINT "docs/android.md (\"Dependencies of the Android build\") tells how to build it for the phone and hand it to this build")

function(game_dependency prefix module name debian_package)
    pkg_check_modules(${prefix} QUIET IMPORTED_TARGET ${module})
    if(${prefix}_FOUND)
        # Static archives need what their .pc file lists as private too
        # (libpng's zlib, FreeType's libpng, ...): pkg-config --static.
        # Each -lNAME whose archive is in one of the module's own -L folders
        # (not the toolchain's) is linked by its path, so that a shared build
        # of the same library in a system folder is never taken instead; the
        # others (the platform's zlib, libm) stay -lNAME.
        if(GAME_STATIC_DEPENDENCIES)
            set(dirs)
            set(libs)
            foreach(flag ${${prefix}_STATIC_LDFLAGS})
                if(flag MATCHES "^-L(.+)" AND NOT CMAKE_MATCH_1 IN_LIST CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES)
                    list(APPEND dirs "${CMAKE_MATCH_1}")
                endif()
            endforeach()
            foreach(flag ${${prefix}_STATIC_LDFLAGS})
                if(flag MATCHES "^-l(.+)")
                    set(archive "")
                    foreach(dir ${dirs})
                        if(NOT archive AND EXISTS "${dir}/lib${CMAKE_MATCH_1}.a")
                            set(archive "${dir}/lib${CMAKE_MATCH_1}.a")
                        endif()
                    endforeach()
                    if(archive)
                        list(APPEND libs "${archive}")
                    else()
                        list(APPEND libs "${flag}")
                    endif()
                elseif(NOT flag MATCHES "^-L")
                    list(APPEND libs "${flag}")
                endif()
            endforeach()
            set_property(TARGET PkgConfig::${prefix} PROPERTY INTERFACE_LINK_LIBRARIES "${libs}")
        endif()
        return()
    endif()
    if(CMAKE_CROSSCOMPILING AND CMAKE_LIBRARY_ARCHITECTURE AND NOT ANDROID)
        set(where "the ${CMAKE_LIBRARY_ARCHITECTURE} package ${debian_package}:<arch> (scripts/cross.sh installs it)")
    elseif(ANDROID)
        set(where "a build of it for ${CMAKE_ANDROID_ARCH_ABI} whose .pc file is on PKG_CONFIG_LIBDIR")
    else()
        set(where "the Debian package ${debian_package}")
    endif()
    if(GAME_LIBRARY_ONLY)
        set(how "${GAME_ANDROID_DEPS_HINT}; here it comes from ${where}.")
    else()
        set(how "Install ${where} (scripts/setup.sh installs what scripts/debian-packages.txt lists).")
    endif()
    message(FATAL_ERROR "${name} not found: pkg-config has no module \"${module}\" "
        "(PKG_CONFIG_LIBDIR=\"$ENV{PKG_CONFIG_LIBDIR}\"). ${how}")
endfunction()

# OpenGL ES 2: the NDK has no .pc file for it, so the header and the library are
# looked up directly (the NDK sysroot, Debian's libgles-dev, or on a cross build
# the target's libGLESv2.so.2 from libgles2:<arch> with the host's headers).
function(game_gles2_dependency)
    if(TARGET Gles::GLESv2)
        return()
    endif()
    find_path(GAME_GLES2_INCLUDE_DIR GLES2/gl2.h)
    find_library(GAME_GLESV2_LIBRARY NAMES GLESv2 libGLESv2.so.2)
    if(NOT GAME_GLES2_INCLUDE_DIR OR NOT GAME_GLESV2_LIBRARY)
        message(FATAL_ERROR "OpenGL ES 2 not found (GLES2/gl2.h: ${GAME_GLES2_INCLUDE_DIR}, "
            "libGLESv2: ${GAME_GLESV2_LIBRARY}). The NDK has both; on Debian they come from libgles-dev, "
            "on a cross build from libgles-dev and libgles2:<arch> (scripts/cross.sh installs them).")
    endif()
    add_library(Gles::GLESv2 INTERFACE IMPORTED GLOBAL)
    set_target_properties(Gles::GLESv2 PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES "${GAME_GLES2_INCLUDE_DIR}"
        INTERFACE_LINK_LIBRARIES "${GAME_GLESV2_LIBRARY}")
endfunction()
