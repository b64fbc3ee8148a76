# The JDK: JNI headers for the bridge, javac and libjvm for the bridge's JVM test.
# Found from the javac on PATH (Debian's openjdk-17-jdk-headless).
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
