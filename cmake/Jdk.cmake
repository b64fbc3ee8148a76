# JNI headers for the bridge; in the full build also javac and libjvm for the
# bridge's JVM tests (Debian's openjdk-17-jdk-headless, found from the javac on
# PATH).
#
# The library-only build needs no JDK where the toolchain's sysroot has jni.h
# (the NDK's does); otherwise it takes the headers of a JDK (JAVA_HOME, the
# javac on PATH or /usr/lib/jvm/default-java) and nothing else from it.
if(GAME_LIBRARY_ONLY)
    include(CheckIncludeFileCXX)
    check_include_file_cxx(jni.h GAME_SYSROOT_HAS_JNI)
    if(GAME_SYSROOT_HAS_JNI)
        set(GAME_JNI_INCLUDE_DIRS "")
        return()
    endif()
    find_program(GAME_JAVAC javac NO_CMAKE_FIND_ROOT_PATH)
    set(_jdk_hints "$ENV{JAVA_HOME}")
    if(GAME_JAVAC)
        file(REAL_PATH "${GAME_JAVAC}" _javac_real)
        get_filename_component(_jdk_bin "${_javac_real}" DIRECTORY)
        get_filename_component(_jdk_home "${_jdk_bin}" DIRECTORY)
        list(APPEND _jdk_hints "${_jdk_home}")
    endif()
    list(APPEND _jdk_hints /usr/lib/jvm/default-java)
    list(TRANSFORM _jdk_hints APPEND "/include")
    find_path(GAME_JNI_INCLUDE_DIR jni.h HINTS ${_jdk_hints} NO_CMAKE_FIND_ROOT_PATH)
    if(NOT GAME_JNI_INCLUDE_DIR OR NOT EXISTS "${GAME_JNI_INCLUDE_DIR}/linux/jni_md.h")
        message(FATAL_ERROR "jni.h not found: the toolchain's sysroot has none (the NDK's has it) and no JDK "
            "was found (JAVA_HOME, javac on PATH, /usr/lib/jvm/default-java). Only its headers are used; on "
            "Debian they come with openjdk-17-jdk-headless.")
    endif()
    set(GAME_JNI_INCLUDE_DIRS "${GAME_JNI_INCLUDE_DIR}" "${GAME_JNI_INCLUDE_DIR}/linux")
    return()
endif()

find_program(GAME_JAVAC javac REQUIRED)
file(REAL_PATH "${GAME_JAVAC}" _javac_real)
get_filename_component(_jdk_bin "${_javac_real}" DIRECTORY)
get_filename_component(GAME_JDK_HOME "${_jdk_bin}" DIRECTORY)
set(GAME_JDK_HOME "${GAME_JDK_HOME}" CACHE PATH "JDK used for JNI headers and the JVM test")
set(GAME_JNI_INCLUDE_DIRS "${GAME_JDK_HOME}/include" "${GAME_JDK_HOME}/include/linux")
set(GAME_JVM_LIBRARY "${GAME_JDK_HOME}/lib/server/libjvm.so")
if(NOT EXISTS "${GAME_JDK_HOME}/include/jni.h")
    message(FATAL_ERROR "jni.h not found under ${GAME_JDK_HOME}")
endif()
