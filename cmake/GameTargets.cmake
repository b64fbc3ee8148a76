# Helpers shared by every CMakeLists of the project.

# Warnings for our own code; errors with GAME_WERROR (./test.sh's builds), so
# that a newer compiler's new warning never stops a player's ./run.sh. The fuzz
# tree is built with clang, whose warnings differ from g++'s; there they do not
# stop the build.
function(game_warnings target)
    if(GAME_WERROR AND NOT GAME_FUZZ)
        target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
    else()
        target_compile_options(${target} PRIVATE -Wall -Wextra)
    endif()
endfunction()

# game_glob_library(NAME DIR [RECURSE]): a static library of every .cpp in DIR.
# An empty folder still gives a (empty) library so that dependents link.
function(game_glob_library name dir)
    cmake_parse_arguments(G "RECURSE" "" "" ${ARGN})
    if(G_RECURSE)
        file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
    else()
        file(GLOB srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
    endif()
    if(NOT srcs)
        set(empty "${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp")
        file(WRITE "${empty}" "// no sources yet\n")
        set(srcs "${empty}")
    endif()
    add_library(${name} STATIC ${srcs})
    game_warnings(${name})
endfunction()

# Adds every immediate sub-folder of DIR that has a CMakeLists.txt.
function(game_add_subdirectories dir)
    file(GLOB lists CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*/CMakeLists.txt")
    list(SORT lists)
    foreach(l ${lists})
        get_filename_component(d "${l}" DIRECTORY)
        add_subdirectory("${d}")
    endforeach()
endfunction()

# game_link_into_executables(LIB): links LIB into every executable defined so
# far in the current source directory and the directories below it, except
# those whose GAME_OWN_SANITIZER_OPTIONS property is set.
function(game_link_into_executables lib)
    set(dirs "${CMAKE_CURRENT_SOURCE_DIR}")
    while(dirs)
        list(POP_FRONT dirs dir)
        get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
        foreach(t ${targets})
            get_target_property(type ${t} TYPE)
            get_target_property(own ${t} GAME_OWN_SANITIZER_OPTIONS)
            if(type STREQUAL "EXECUTABLE" AND NOT own)
                target_link_libraries(${t} PRIVATE ${lib})
            endif()
        endforeach()
        get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
        list(APPEND dirs ${subdirs})
    endwhile()
endfunction()
